#pragma once
// Numbers of the language texts that sending, its definitions and their
// editors use.
namespace telebench {

// Characters of the value and qualifier grammar.
constexpr int kTxtBitChars = 28;      // 1..3: characters of a 0 bit, 4 on: of a 1 bit
constexpr int kTxtNumberMarks = 29;   // 1..2 decimal, 3..4 integer syntax, 5 on: bit string

// Set editor labels and hints.
constexpr int kTxtLabelSelectEntry = 727;   // S/E check list beside QU and QL
constexpr int kTxtLabelCounterSeq = 728;    // sequence number of integrated totals
constexpr int kTxtValueLabelPrefix = 729;   // put before every value label
constexpr int kTxtValueLabel = 730;         // + 0-based position in the type box; empty = no value
constexpr int kTxtLabelFile = 803;          // file selection of type 120
constexpr int kTxtLabelParamQualifier = 804;  // check list of the parameter qualifier
constexpr int kTxtHintKpa = 805;
constexpr int kTxtCounterQualifier = 806;   // selection box of type 101: label, count, items
constexpr int kTxtHintQl = 815;
constexpr int kTxtLabelElapsed = 818;       // number of types 38 to 40
constexpr int kTxtHintElapsed = 819;
constexpr int kTxtHintQu = 820;
constexpr int kTxtLabelTime = 822;
constexpr int kTxtLabelDate = 825;
constexpr int kTxtHintCounterSeq = 828;
constexpr int kTxtLabelTriggerPar = 848;    // triggers 0 to 2
constexpr int kTxtTrigger = 856;            // selection box: label, count, one item per trigger
constexpr int kTxtLabelTriggerMinute = 934; // triggers 3 and 4

// Refused starts.
constexpr int kTxtOffline = 870;
constexpr int kTxtNotConnected = 871;
constexpr int kTxtLinkTest6 = 873;
constexpr int kTxtNoActiveRows = 874;
constexpr int kTxtAskNoDataTransfer = 875;
constexpr int kTxtEndOff = 1135;

// Value kind and range of a type: + pick position.
constexpr int kTxtValueKind = 936;

// Check lists of the qualifier kinds 1 to 6 and 8.
constexpr int kTxtQualityBits1 = 1085;  // IV NT SB BL
constexpr int kTxtQualityBits2 = 1086;  // IV NT SB BL OV
constexpr int kTxtCounterBits = 1087;
constexpr int kTxtProtectionBits = 1088;
constexpr int kTxtSelectExecute = 1089;
constexpr int kTxtParamBits = 1090;

// Editor captions and names.
constexpr int kTxtListName = 1187;       // default list name, followed by its number
constexpr int kTxtSetCaption = 1188;     // set editor caption before the set number
constexpr int kTxtSetCaption2 = 1189;    // and after it
constexpr int kTxtSetFileName = 1346;    // proposed single-set file name, followed by the set number
constexpr int kTxtListFileName = 1347;   // proposed list file name, followed by the list number
constexpr int kTxtSetFileExt = 1427;
constexpr int kTxtListLoadTitle = 1435;
constexpr int kTxtListSaveTitle = 1436;
constexpr int kTxtSetFileFilter = 1437;
constexpr int kTxtSetLoadTitle = 1438;
constexpr int kTxtSetSaveTitle = 1439;
constexpr int kTxtTimeTag1Time = 1594;   // type 127: the two time tags
constexpr int kTxtTimeTag1Date = 1595;
constexpr int kTxtTimeTag2Time = 1596;
constexpr int kTxtTimeTag2Date = 1597;

// List files.
constexpr int kTxtAskContinueList = 1679;  // load: continue into the next list (%d, %d)
constexpr int kTxtAskAppendList = 1680;    // save: append the next list (%d, %d)
constexpr int kTxtListLoaded = 1681;       // log: lists (%s) and objects (%s)

// Names of point values: + value.
constexpr int kTxtDoublePoint = 1731;
constexpr int kTxtSinglePoint = 1732;
constexpr int kTxtRegulatingStep = 1735;

}  // namespace telebench
