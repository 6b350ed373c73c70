/*
 * Builds the modal pick list: a QListView over PickModell, filled by Fuellen according to the
 * mode, with the entry matching the passed record preselected. PickModell either holds texts and
 * values built when the window opens or, for the object text table, computes each row from the
 * table on demand. Nehmen writes the chosen row's value into the record's field for the mode and
 * accepts the dialog; double click and Enter call it, Escape rejects. PickList places the dialog,
 * widened by the longest item, and hands the record back only after a pick.
 */
#include "ui/TfmTyp.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/ObjectTexts.h"
#include "config/TextTable.h"
#include "ui/DialogFrame.h"

namespace telebench {

namespace {
// Pick positions left out of the default type list (count 0).
constexpr int kStandardAnzahl = 17;
// With kStandardAnzahl at 17, skipping these two positions leaves at most 15 entries in the
// default type list.
bool StandardAusgelassen(int p) { return p == 8 || p == 10; }

QString Punktiert(uint32_t ip) {
  return QStringLiteral("%1.%2.%3.%4").arg(ip & 0xFF).arg((ip >> 8) & 0xFF).arg((ip >> 16) & 0xFF).arg(ip >> 24);
}
}  // namespace

// The items of a pick list: either a list made when the window opens, or
// (all object texts) made on demand from the table, which may be large.
class PickModell : public QAbstractListModel {
 public:
  explicit PickModell(const T_AllgVar& av) : av_(av) {}

  // texte and werte run in parallel, one value per text; with virtuell set both are ignored and
  // rows come from the object text table.
  std::vector<QString> texte;
  std::vector<int64_t> werte;
  bool virtuell = false;

  int rowCount(const QModelIndex& p = QModelIndex()) const override {
    if (p.isValid()) return 0;
    // The virtual count is anz clamped to 0 and to the table's real size, so a larger anz never
    // indexes past the vector.
    return virtuell ? VirtuellAnzahl() : int(texte.size());
  }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole || !i.isValid() || i.row() >= rowCount()) return QVariant();
    return Text(i.row());
  }
  QString Text(int row) const {
    if (row < 0 || row >= rowCount()) return QString();
    if (!virtuell) return texte[size_t(row)];
    const T_Element& e = av_.addresses.objTexts.a[size_t(row)];
    // The station column is the formatted common address in station mode, a two-wide number in
    // nibble mode, and empty otherwise; the object address is padded to lgoastr so the texts line
    // up in the fixed font.
    QString station;
    if (av_.addresses.stationMode)
      station = AdrFormat(av_, AdrKind::Common, e.ca);
    else if (av_.addresses.nibbleMode)
      station = QStringLiteral("%1").arg(e.ca, 2);
    return station + QStringLiteral("  ") + AdrFormat(av_, AdrKind::Object, e.id).leftJustified(av_.addresses.lgoastr) + e.s0;
  }
  int64_t Wert(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    // -1 marks a row out of range; Nehmen treats it as nothing picked.
    return virtuell ? int64_t(av_.addresses.objTexts.a[size_t(row)].id) : werte[size_t(row)];
  }
  // Fuellen fills the vectors after the model is attached to the view, so this reset is what makes
  // the view see the rows.
  void Neu() {
    beginResetModel();
    endResetModel();
  }

 private:
  int VirtuellAnzahl() const { return int(std::min<size_t>(size_t(std::max(av_.addresses.objTexts.anz, 0)), av_.addresses.objTexts.a.size())); }
  const T_AllgVar& av_;
};

// Example: left 100, width 352, m 48 needs 424, so the window grows by 72 to 424 and moves to left
// 28; at left 30 it grows only by 30, to 382 at left 0.
PickGeometrie PickListBreite(int left, int width, int m) {
  const int noetig = 8 * m + 40;
  if (width >= noetig) return {left, width};
  const int mehr = std::min(noetig - width, std::max(left, 0));
  return {left - mehr, width + mehr};
}

// No record to preselect, no station limit and all type pick positions.
TfmTyp::TfmTyp(Station& st, Art art, QWidget* parent) : TfmTyp(st, art, T_PickRec{}, -1, -1, parent) {}

TfmTyp::TfmTyp(Station& st, Art art, const T_PickRec& rec, int stationCa, int anzahl, QWidget* parent)
    : QDialog(parent), st_(st), art_(art), rec_(rec), modell_(std::make_unique<PickModell>(st.av)) {
  setObjectName(QStringLiteral("TfmTyp"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  lbTyp_ = new QListView(this);
  lbTyp_->setObjectName(QStringLiteral("lbTyp"));
  lbTyp_->setFont(DialogFrame::FixedFont());
  lbTyp_->setUniformItemSizes(true);
  lbTyp_->setSelectionMode(QAbstractItemView::SingleSelection);
  lbTyp_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbTyp_->setModel(modell_.get());
  // Return, Enter and Escape in the list reach eventFilter before the list handles them.
  lbTyp_->installEventFilter(this);
  l->addWidget(lbTyp_);
  connect(lbTyp_, &QListView::doubleClicked, this, [this] { Nehmen(); });
  // Filled after the model is set so the preselection can set the view's current index.
  Fuellen(stationCa, anzahl);
  resize(kPickBreite, 400);
}

TfmTyp::~TfmTyp() = default;

int TfmTyp::zeilen() const { return modell_->rowCount(); }
QString TfmTyp::zeile(int i) const { return modell_->Text(i); }

void TfmTyp::Fuellen(int stationCa, int anzahl) {
  const T_AllgVar& av = st_.av;
  const int modus = int(art_);
  setWindowTitle(av.GetText(kTxtPickCaption + modus));
  PickModell& m = *modell_;
  int64_t vorwahl = -1;
  auto neu = [&m](QString text, int64_t wert) {
    m.texte.push_back(std::move(text));
    m.werte.push_back(wert);
  };

  switch (art_) {
    case Art::Typ: {
      const bool standard = anzahl == 0;
      // anzahl 0 gives the fixed default count, a negative value all maxpicktyp positions, a
      // positive one is capped: anzahl 40 with maxpicktyp 30 gives 30 positions.
      const int n = standard ? kStandardAnzahl : (anzahl < 0 ? av.texts.maxpicktyp : std::min(anzahl, av.texts.maxpicktyp));
      for (int p = 1; p <= n; ++p) {
        if (standard && StandardAusgelassen(p)) continue;
        const int t = PickType(av.texts, p);
        // A pick position with no type gives no entry.
        if (t == 0) continue;
        QString name = TypText(av.texts, t, 3);
        // For types 128 and above a non-empty pick type name text replaces the standard type text.
        if (t >= 128 && !av.GetText(kTxtPickTypeName + t).isEmpty()) name = av.GetText(kTxtPickTypeName + t);
        neu(QStringLiteral(" %1=").arg(t) + name, t);
      }
      vorwahl = rec_.typ;
      break;
    }
    case Art::Ursache: {
      // The admissible causes of the record's type come as one text whose character codes are the
      // cause numbers; an empty text gives an empty list.
      const QString erlaubt = av.GetText(kTxtAdmissibleCauses + PickPos(av.texts, rec_.typ));
      for (QChar ch : erlaubt) {
        const int c = ch.unicode();
        neu(QStringLiteral(" %1=").arg(c) + UrsText(av.texts, c, 3), c);
      }
      vorwahl = rec_.urs;
      break;
    }
    case Art::Objekt: {
      const bool schluessel = av.addresses.stationMode || av.addresses.nibbleMode;
      // With a key mode and a station given, only that station's objects are listed, matched by
      // its key in the element's ca.
      if (schluessel && stationCa >= 0) {
        const uint16_t key = StationKey(av.addresses, uint16_t(stationCa));
        for (const T_Element& e : av.addresses.objTexts.a)
          if (e.ca == key)
            neu(AdrFormat(av, AdrKind::Object, e.id).leftJustified(av.addresses.lgoastr) + e.s0, e.id);
        const QString station = av.addresses.stationMode
                                    ? av.GetText(kTxtPickStation) + AdrFormat(av, AdrKind::Common, uint32_t(stationCa)) +
                                          StationText(av.addresses, uint16_t(stationCa))
                                    : av.GetText(kTxtPickNibble) + QString::number(stationCa & 0x0F);
        setWindowTitle(QString::number(m.texte.size()) + av.GetText(kTxtPickObjects) + station);
      } else {
        // Otherwise the whole object table is shown virtually, so no copy of a large table is
        // made.
        m.virtuell = true;
        setWindowTitle(QString::number(m.rowCount()) + av.GetText(kTxtPickObjects));
      }
      vorwahl = rec_.oa;
      break;
    }
    case Art::Alle: {
      m.virtuell = true;
      // The count is formatted by the system locale and right-justified to 7 characters.
      const QString count = QLocale::system().toString(qlonglong(m.rowCount()));
      setWindowTitle(count.rightJustified(7) + QStringLiteral("  ") + av.GetText(kTxtPickObjects).trimmed());
      break;
    }
    case Art::Station:
      for (const T_Element& e : av.addresses.stationTexts.a)
        neu(AdrFormat(av, AdrKind::Common, e.id).leftJustified(av.addresses.lgcastr) + e.s0, e.id);
      setWindowTitle(QString::number(m.texte.size()) + av.GetText(kTxtPickStations));
      vorwahl = rec_.ca;
      break;
    case Art::Ip:
      for (const T_Element& e : av.addresses.ipTexts.a) neu(Punktiert(e.id).leftJustified(16) + e.s0, e.id);
      setWindowTitle(QString::number(m.texte.size()) + av.GetText(kTxtPickIp));
      vorwahl = rec_.ip;
      break;
  }
  m.Neu();

  // laengste_ drives the widening in Platzieren; virtual lists use an assumed length instead of
  // scanning the table.
  laengste_ = kPickVirtuellM;
  if (!m.virtuell) {
    laengste_ = 0;
    for (const QString& s : m.texte) laengste_ = std::max(laengste_, int(s.size()));
  }

  // Preselection; an object list scrolls so that it lies at most 8 rows from the top.
  int zeile = -1;
  // The first row whose value equals the record's field wins; Alle keeps vorwahl at -1, which no
  // object address equals, so nothing is preselected.
  for (int r = 0; r < m.rowCount() && zeile < 0; ++r)
    if (m.Wert(r) == vorwahl) zeile = r;
  if (zeile >= 0) {
    const QModelIndex i = m.index(zeile);
    lbTyp_->setCurrentIndex(i);
    if (art_ == Art::Objekt)
      lbTyp_->scrollTo(m.index(std::max(zeile - 8, 0)), QAbstractItemView::PositionAtTop);
    else
      lbTyp_->scrollTo(i);
  }
}

void TfmTyp::Platzieren(int left, int top, int hauptHoehe) {
  const PickGeometrie g = PickListBreite(left, kPickBreite, laengste_);
  // Height example: a 600-pixel main window gives 550; any main window below 150 gives the floor
  // of 100.
  setGeometry(g.left, top, g.width, std::max(hauptHoehe - 50, 100));
}

bool TfmTyp::Nehmen() {
  if (art_ == Art::Alle) return false;  // a view of the texts: nothing to pick
  const QModelIndex i = lbTyp_->currentIndex();
  // A current index that is not selected counts as nothing picked, and nothing is stored.
  if (!i.isValid() || !lbTyp_->selectionModel()->isSelected(i)) return false;
  const int64_t w = modell_->Wert(i.row());
  if (w < 0) return false;
  // Only the low 32 bits are kept, so an IPv4 address keeps its bit pattern in gewaehlt_.
  gewaehlt_ = int32_t(uint32_t(w));
  gepickt_ = true;
  switch (art_) {
    case Art::Typ: rec_.typ = int32_t(w); break;
    case Art::Ursache: rec_.urs = int32_t(w); break;
    case Art::Objekt: rec_.oa = uint32_t(w); break;
    case Art::Station: rec_.ca = int32_t(w); break;
    case Art::Ip: rec_.ip = uint32_t(w); break;
    case Art::Alle: break;
  }
  // The dialog is accepted only after the record holds the value, so PickList can copy it.
  accept();
  return true;
}

bool TfmTyp::eventFilter(QObject* o, QEvent* e) {
  if (o == lbTyp_ && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      // The key is consumed even when nothing is picked, so the dialog stays open.
      Nehmen();
      return true;
    }
    if (k == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

int PickList(Station& st, QWidget* mainWindow, int left, int top, TfmTyp::Art mode, T_PickRec& rec, int ca,
             int count) {
  TfmTyp d(st, mode, rec, ca, count, mainWindow);
  // Without a main window the height is taken as 600, giving a 550-pixel list.
  d.Platzieren(left, top, mainWindow ? mainWindow->height() : 600);
  // Escape or a close without a pick returns 0 and leaves rec unchanged.
  if (d.exec() != QDialog::Accepted || !d.gepickt()) return 0;
  rec = d.record();
  return 1;
}

}  // namespace telebench
