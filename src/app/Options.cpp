/*
 * Reads how many options the options dialog shows, turns the option bytes of the parameter record
 * into function-key shortcuts for main-window actions, and writes ticked boxes back into those
 * bytes. OptionShortcuts always returns 52 entries: four single actions, then four groups of
 * twelve actions keyed F1 to F12.
 */
#include "app/Options.h"

#include <algorithm>

#include "core/TextIds.h"

namespace telebench {

int OptionCount(const T_AllgVar& av) {
  bool ok = false;
  const int n = av.GetText(kTxtOptionCount).trimmed().toInt(&ok);
  // Text that is not a number gives 0, and a number outside 0..16 is clamped: "20" gives 16 and
  // "-3" gives 0.
  return ok ? std::clamp(n, 0, kOptionMax) : 0;
}

std::vector<OptionShortcut> OptionShortcuts(const T_ParamRec& rec) {
  std::vector<OptionShortcut> out;
  auto one = [&](int option, const char* action, QKeyCombination key) {
    // An option that is off still yields its entry, with kNoKey, so the list's length does not
    // depend on the options.
    out.push_back({QString::fromLatin1(action), rec.options[option] ? key : kNoKey});
  };
  one(optKeyOnline, "aGoOnl", Qt::Key_F8);
  one(optKeyDisplay, "aAusgLog", Qt::Key_F9);
  one(optKeyFilterSwitch, "aAFiltAE", Qt::Key_F11);
  one(optKeyFilterDialog, "aAFilter", Qt::Key_F12);
  struct Group {
    int option;
    const char* prefix;
    Qt::KeyboardModifiers mods;
  };
  const Group groups[] = {
      {optKeyEditSets, "aPaTe", Qt::ShiftModifier},
      {optKeySendSets, "aSeTe", Qt::AltModifier},
      {optKeyEditLists, "aPaLi", Qt::ShiftModifier | Qt::ControlModifier},
      {optKeySendLists, "aSeLi", Qt::ControlModifier},
  };
  for (const Group& g : groups)
    for (int i = 1; i <= 12; ++i)
      out.push_back({QString::fromLatin1(g.prefix) + QString::number(i),
                     rec.options[g.option] ? QKeyCombination(g.mods, Qt::Key(Qt::Key_F1 + i - 1)) : kNoKey});
  return out;
}

void StoreOptions(T_ParamRec& rec, const std::vector<bool>& ticked) {
  // Ticks beyond 16 are ignored, and options past the end of `ticked` keep their stored value.
  const size_t n = std::min<size_t>(ticked.size(), kOptionMax);
  for (size_t k = 0; k < n; ++k) rec.options[k] = ticked[k] ? 1 : 0;
}

}  // namespace telebench
