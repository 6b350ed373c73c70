/*
 * Builds and reads the byte image of the send-definition file and runs its loading and saving for
 * the station. DefinitionFileBytes places the header, the response block, the set, list, colour
 * and side blocks at fixed offsets. ReadDefinitionBytes checks the size, header length and magic,
 * fills copies, and writes them into the DefinitionImage only at the end. Load seeds an image from
 * the live sender, response table and colours, reads into it, and on success hands the definitions
 * to the sender and the response table. Save goes through DateiSichern, and the changed mark it
 * clears is kept by the Sender.
 */
#include "send/DefinitionFile.h"

#include <QFile>
#include <cstddef>
#include <cstring>
#include <memory>

#include "config/Settings.h"
#include "core/DateiSichern.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "link/Verbindung.h"
#include "log/FilterDecision.h"
#include "log/LogCommands.h"
#include "send/ListRows.h"
#include "send/Sender.h"

namespace telebench {

// The offsets form a chain in which each block starts where the previous one ends, so a change to
// any record size fails to compile instead of shifting the file; the last 44576 bytes up to
// kDefFileSize stay zero.
static_assert(sizeof(T_DateiKopf) == kDefResponses);
static_assert(kDefResponses + kResponseBlockLength == kDefSets);
static_assert(kDefSets + kSetBlockLength == kDefLists);
static_assert(kDefLists + kListBlockLength == kDefTypeColours);
static_assert(kDefTypeColours + sizeof(T_TypUrsFarben) == kDefCauseColours);
static_assert(kDefCauseColours + sizeof(T_TypUrsFarben) == kDefSides);
static_assert(kDefSides + kSideBlockLength == kDefZero);
static_assert(kDefZero + 44576 == kDefFileSize);
static_assert(kResponseHead + kResponseRows * kResponseRow == kResponseBlockLength);
static_assert(offsetof(T_ResponseBlock, rows) == kResponseHead && sizeof(T_ResponseRow) == kResponseRow);
static_assert(kOldResponseLength == kResponseHead + 100 * kResponseRow);
// Twelve old list images of 4976 bytes from 20004 end exactly at the oldest size: 20004 + 12 *
// 4976 = 79716.
static_assert(kOldLists + kLists * kOldListImage == kDefFileSize79);
static_assert(kOldListImage == 176 + kOldListRows * int(sizeof(T_ListRow)));

namespace {

// The caller must make sure that at + 4 lies inside b; memcpy avoids an unaligned read.
uint32_t U32(const QByteArray& b, qint64 at) {
  uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

void PutU32(QByteArray& b, qint64 at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Copies the in-memory bytes of v into the image, so the file layout of the header and the colour
// tables is their struct layout.
template <typename T>
void Put(QByteArray& b, qint64 at, const T& v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// A colour table is taken when its own length word is right.
bool ReadColours(const QByteArray& b, qint64 at, T_TypUrsFarben& out) {
  T_TypUrsFarben t;
  std::memcpy(&t, b.constData() + at, sizeof t);
  // On a wrong length word `out` keeps what it held, so a damaged table falls back to the caller's
  // colours.
  if (t.lg != int32_t(sizeof t)) return false;
  out = t;
  return true;
}

// The oldest form over the defaults: each part copied over the start of
// its counterpart.
void ReadOldest(const T_AllgVar& av, const QByteArray& b, QByteArray& responses, SendDefinitions& d) {
  // Starting from the defaults means that what the oldest form does not carry keeps its default:
  // response rows past the first 100, list rows past 400, and the row sides.
  d = *DefaultDefinitions(av);
  responses = DefaultResponseBlock();
  std::memcpy(responses.data(), b.constData() + kOldResponses, size_t(kOldResponseLength));
  // The old block's length word is overwritten, so the result reads as a current response block.
  PutU32(responses, 0, kResponseBlockLength);
  // The sets are taken from 4 bytes into the old set area, sizeof d.sets bytes of them.
  std::memcpy(d.sets.data(), b.constData() + kOldSets + 4, sizeof d.sets);
  // Run state in the file means nothing to this run, as in the current form.
  for (T_SendSet& s : d.sets) {
    ResetRun(s.h);
    s.h.lines = 0;
  }
  for (int i = 0; i < kLists; ++i) {
    T_SendList& l = d.lists[size_t(i)];
    std::memcpy(&l, b.constData() + kOldLists + i * kOldListImage, size_t(kOldListImage));
    // The raw copy also covered res0, so it is set to the current record size afterwards.
    l.res0 = sizeof(T_SendList);
    ResetRun(l);
    l.h.lines = 0;
    UpdateCounts(l);
  }
}

}  // namespace

QByteArray DefaultResponseBlock() {
  auto b = std::make_unique<T_ResponseBlock>();
  ResponseBlockDefault(*b);
  return ResponseBlockBytes(*b);
}

QByteArray DefinitionFileBytes(const Station& st, const QByteArray& responses, const SendDefinitions& defs,
                               const T_TypUrsFarben& pft, const T_TypUrsFarben& pfu) {
  // Zero-filled, so every byte that no block writes, the tail after the side block included, is
  // zero.
  QByteArray out(kDefFileSize, '\0');
  T_DateiKopf k = DateiKopfBilden(st);
  k.lgdatei = uint32_t(kDefFileSize);
  Put(out, 0, k);

  // A response block of any other size is replaced by the defaults, and the length word is then
  // set whatever the given bytes held.
  QByteArray r = responses.size() == kResponseBlockLength ? responses : DefaultResponseBlock();
  PutU32(r, 0, kResponseBlockLength);
  std::memcpy(out.data() + kDefResponses, r.constData(), kResponseBlockLength);

  // The sets' data-line handles mean nothing outside this run.
  SendDefinitions copy = defs;
  // Works on a copy, so the live sets keep their handles.
  for (T_SendSet& s : copy.sets) s.h.lines = 0;
  const QByteArray sets = SetBlock(copy), lists = ListBlock(copy), sides = SideBlock(copy);
  std::memcpy(out.data() + kDefSets, sets.constData(), size_t(sets.size()));
  std::memcpy(out.data() + kDefLists, lists.constData(), size_t(lists.size()));
  T_TypUrsFarben t = pft, c = pfu;
  // Both tables are written with the right length word, so ReadColours accepts them on the next
  // load.
  t.lg = c.lg = int32_t(sizeof(T_TypUrsFarben));
  Put(out, kDefTypeColours, t);
  Put(out, kDefCauseColours, c);
  std::memcpy(out.data() + kDefSides, sides.constData(), size_t(sides.size()));
  return out;
}

DefinitionRead ReadDefinitionBytes(const T_AllgVar& av, const QByteArray& bytes, DefinitionImage& image) {
  DefinitionRead r;
  const qint64 n = bytes.size();
  // Only the three known sizes are read: 696320, 512000 and 79716; any other size returns ok
  // false.
  if (n != kDefFileSize && n != kDefFileSize512 && n != kDefFileSize79) return r;
  std::memcpy(&r.header, bytes.constData(), sizeof r.header);
  // zustand must equal the header length; the old magic passes, but currentMagic stays false, so
  // Load does not apply that header.
  if (r.header.zustand != kHeaderLength) return r;
  if (r.header.magic != kLogMagic && r.header.magic != kDefMagicOld) return r;
  r.currentMagic = r.header.magic == kLogMagic;

  // Copies: nothing changes unless the whole file is accepted.
  QByteArray responses = image.responses;
  // Starts from the image's definitions, or from the defaults of av when the image has none.
  auto defs = std::make_unique<SendDefinitions>(image.defs ? *image.defs : *DefaultDefinitions(av));
  T_TypUrsFarben pft = image.pft, pfu = image.pfu;

  if (n == kDefFileSize79) {
    ReadOldest(av, bytes, responses, *defs);
  } else {
    // The current and the 512000 forms share their layout up to the side block; a response length
    // word that is wrong, or a set or list block that is refused, fails the whole read.
    if (U32(bytes, kDefResponses) != kResponseBlockLength) return r;
    responses = bytes.mid(kDefResponses, kResponseBlockLength);
    if (!ReadSetBlock(bytes.mid(kDefSets, kSetBlockLength), *defs)) return r;
    if (!ReadListBlock(bytes.mid(kDefLists, kListBlockLength), *defs)) return r;
    // A colour table with a wrong length word is no failure: pft or pfu keeps the image's value.
    ReadColours(bytes, kDefTypeColours, pft);
    ReadColours(bytes, kDefCauseColours, pfu);
    // Only the full size carries the side block; the 512000 form sets every row side to a default
    // entry.
    if (n == kDefFileSize)
      ReadSideBlock(bytes.mid(kDefSides, kSideBlockLength), *defs);
    else
      for (RowSides& s : defs->sides) s.fill(T_RowSide{});
  }

  // Reached only when every check has passed, and the image is changed nowhere else.
  image.responses = responses;
  image.defs = std::move(defs);
  image.pft = pft;
  image.pfu = pfu;
  r.ok = true;
  return r;
}

// ---------------------------------------------------------------------------

DefinitionFile::DefinitionFile(Station& st, Sender& sender, ResponseTable& responses)
    : st_(st), sender_(sender), responses_(responses) {}

QByteArray DefinitionFile::responses() const { return ResponseBlockBytes(responses_.block()); }

void DefinitionFile::setResponses(const QByteArray& b) {
  auto block = std::make_unique<T_ResponseBlock>();
  // Bytes that ResponseBlockFromBytes refuses leave the response table as it is.
  if (ResponseBlockFromBytes(b, *block)) responses_.Take(*block);
}

bool DefinitionFile::changed() const { return sender_.changed(); }
void DefinitionFile::setChanged(bool c) { sender_.setChanged(c); }

QString DefinitionFile::DefaultName() const { return BuildFileName(st_.av, kTxtSendDefFile); }

void DefinitionFile::Report(int text, const QString& file) const {
  // Shown only when the station has a display: the text, then the name on a second line.
  if (st_.display) st_.display->ShowMsg(st_.av.GetText(text) + u'\n' + file, MsgKind::Error);
}

void DefinitionFile::Reset() {
  sender_.ResetDefinitions();
  responses_.Reset();
}

bool DefinitionFile::Load(const QString& file) {
  T_AllgVar& av = st_.av;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    // An open failure on any file but the default name is an error, and the data lines of all sets
    // are read again, as on a failed read.
    if (!SameFile(file, DefaultName())) {
      Report(kTxtSendDefLoadFailed, file);
      for (int i = 1; i <= kSets; ++i) sender_.ReadDataLines(i);
      return false;
    }
    // No file of the default name yet: the defaults, to be saved some time.
    Reset();
    setChanged(true);
    // With the file as the current name, a later save writes it.
    av.files.dtSeTeLi = file;
    return true;
  }
  // Reads at most one byte past the current size, so a longer file arrives at a size that
  // ReadDefinitionBytes refuses instead of being cut down to a valid one.
  const QByteArray bytes = f.read(kDefFileSize + 1);
  DefinitionImage image;
  // Seeded from the live state, so parts the file leaves at their old value, such as colour tables
  // with a wrong length word, keep their current values.
  image.responses = responses();
  image.defs = std::make_unique<SendDefinitions>(sender_.definitions());
  image.pft = av.view.pft;
  image.pfu = av.view.pfu;
  // A read error gives a default DefinitionRead, whose ok is false.
  const DefinitionRead r = f.error() == QFileDevice::NoError ? ReadDefinitionBytes(av, bytes, image) : DefinitionRead{};
  if (!r.ok) {
    // The data files of kind 133 may have changed: they are read again either way.
    for (int i = 1; i <= kSets; ++i) sender_.ReadDataLines(i);
    Report(kTxtSendDefLoadFailed, file);
    return false;
  }

  if (r.currentMagic) {
    // Only a header with the current magic is applied, and after it both filters and the address
    // formats are prepared again from av.
    DateiKopfLaden(st_, r.header, false);  // the log capacity stays
    FilterPrepare(av.log.afi, av);
    FilterPrepare(av.log.lfi, av);
    RebuildAddressFormats(av);
  }
  sender_.ReplaceDefinitions(std::move(image.defs));
  setResponses(image.responses);
  av.view.pft = image.pft;
  av.view.pfu = image.pfu;
  // Ends that are not open are prepared again after the load; open ends are left as they are.
  for (T_ComVar* end : {&st_.es1, &st_.es2})
    if (!end->open) EndeVorbereiten(*end);
  av.files.dtSeTeLi = file;
  return true;
}

bool DefinitionFile::Save(const QString& file) {
  // Always the current form, whatever size the file had when it was loaded.
  const QByteArray bytes = DefinitionFileBytes(st_, responses(), sender_.definitions(), st_.av.view.pft, st_.av.view.pfu);
  QString error;
  if (!DateiSichern(file, bytes, &error)) {
    // The reason from DateiSichern follows the name after a colon when it is not empty.
    Report(kTxtSendDefSaveFailed, file + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    return false;
  }
  setChanged(false);
  return true;
}

void DefinitionFile::LoadAtStart() {
  Reset();
  const QString file = st_.av.files.dtSeTeLi.isEmpty() ? DefaultName() : st_.av.files.dtSeTeLi;
  // Reset comes first, so even when both loads fail the definitions are the defaults; when the
  // default file is missing, the second Load leaves them marked changed.
  if (!Load(file) && !SameFile(file, DefaultName())) Load(DefaultName());
}

}  // namespace telebench
