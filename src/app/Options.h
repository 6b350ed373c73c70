#pragma once
// The options of the parameter record (16 on/off bytes) as the options
// dialog edits them, and the function-key shortcuts they control.
#include <QKeyCombination>
#include <QString>
#include <vector>

#include "core/AllgVar.h"

namespace telebench {

constexpr int kOptionMax = 16;

// Option numbers the station consults.
enum Option : int {
  optKeyOnline = 0,        // F8: online and offline
  optKeyDisplay = 1,       // F9: log and online display; the log view's keys
  optKeyFilterSwitch = 2,  // F11: output filter on and off
  optKeyFilterDialog = 3,  // F12: output filter dialog
  optKeyEditSets = 4,      // Shift+F1..F12: set editors
  optKeySendSets = 5,      // Alt+F1..F12: send sets
  optKeyEditLists = 6,     // Shift+Ctrl+F1..F12: list editors
  optKeySendLists = 7,     // Ctrl+F1..F12: send lists
  optRowCommonAddress = 8, // every send-list row has its own common address
  optAdvanceTotals = 9,    // integrated totals advance with every send
  optClearedAtStart = 10,
  optControlFiles = 11,    // control files are polled
  optHideIdentity = 13,    // decoded views leave out the connection identity
};

// Options the dialog shows: the number in text 1232, within 0..16.
int OptionCount(const T_AllgVar& av);

// No key at all (a default QKeyCombination is Key_unknown).
inline constexpr QKeyCombination kNoKey = QKeyCombination::fromCombined(0);

struct OptionShortcut {
  QString action;       // object name of the main window's action
  QKeyCombination key;  // kNoKey: no shortcut
};
// Every action an option can give a function key, with its key when the
// option is on and none when it is off. The twelve of a group follow F1..F12.
std::vector<OptionShortcut> OptionShortcuts(const T_ParamRec& rec);

// OK of the options dialog: option k of the shown ones is 1 when ticked.
void StoreOptions(T_ParamRec& rec, const std::vector<bool>& ticked);

}  // namespace telebench
