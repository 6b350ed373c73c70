#pragma once
// The help context numbers of the station's windows. The help file has one
// section per number, anchored "ctx" + number; a test checks that both
// languages' files have all of them.
#include <array>

namespace telebench {

constexpr int kHelpContents = 110;     // Help menu: contents
constexpr int kHelpMainWindow = 140;   // F1 and the Help menu: the main window
constexpr int kHelpPrint = 1100;       // print and export
constexpr int kHelpSendSet = 5100;     // send telegram set editor
constexpr int kHelpSendList = 5200;    // send list editor
constexpr int kHelpResponses = 5300;   // command-response table
constexpr int kHelpEndParameters = 5400;  // connection parameters
constexpr int kHelpGeneral = 5500;     // general parameters
constexpr int kHelpLinkTest = 5600;    // link test window
constexpr int kHelpOptions = 5700;     // options
constexpr int kHelpTypeColours = 5800;
constexpr int kHelpCauseColours = 5850;
constexpr int kHelpColours = 5900;     // telegram colours and size
constexpr int kHelpOutputFilter = 6100;
constexpr int kHelpLogFilter = 6300;
constexpr int kHelpStatistics = 6500;  // connection statistics
constexpr int kHelpImage = 6600;       // process image

inline constexpr std::array<int, 17> kHelpContexts = {
    kHelpContents,  kHelpMainWindow,      kHelpPrint,   kHelpSendSet,      kHelpSendList,   kHelpResponses,
    kHelpEndParameters, kHelpGeneral,     kHelpLinkTest, kHelpOptions,     kHelpTypeColours, kHelpCauseColours,
    kHelpColours,   kHelpOutputFilter,    kHelpLogFilter, kHelpStatistics, kHelpImage};

}  // namespace telebench
