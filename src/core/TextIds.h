#pragma once
// The numbers of the language texts the code looks up: one name per number,
// ascending. A name that ends in "First" (or says "+ x") is the first of a
// range: the text of item x is that number plus x. Text n of an entry field
// carries its hint n + 1, and a selection box captioned by text n takes its
// item count from n + 1 and its items from n + 2 on (config/Beschriftung.h),
// so those numbers are not listed separately.
//
// A unit test (tests/core/textids_test.cpp) checks that no number is named twice.

namespace telebench {

// ---- characters and switches of the language file (config/TextTable.h)
inline constexpr int kTxtOwnEndTriggers = 20;     // "0": link-event triggers react only to their own end
inline constexpr int kTxtHexMarker = 25;          // character before hexadecimal numbers
inline constexpr int kTxtAddressSeparator = 26;   // between the fields of a structured address
inline constexpr int kTxtBitChars = 27;           // the characters of a 0 and a 1 bit

inline constexpr int kTxtBitStringChars = 28;     // value and qualifier bit strings: 1..3 a 0 bit, 4 on a 1 bit
inline constexpr int kTxtNumberMarks = 29;        // 1..2 decimal, 3..4 integer syntax, 5 on: a bit string follows

// ---- line generator: kinds, APCI
inline constexpr int kTxtKindName = 30;           // + kind `ta` 0..7 (LogNeu link part)
inline constexpr int kTxtApciI = 38;              // "N(S)=%s N(R)=%s"
inline constexpr int kTxtApciS = 39;              // "N(R)=%s"
inline constexpr int kTxtUFormatNone = 40;        // U format without a function bit
inline constexpr int kTxtUFunctionFirst = 41;     // + bit 0..5: STARTDT act .. TESTFR con

// ---- ASDU catalogue
inline constexpr int kTxtTypeName = 70;           // + type 1..127; alone: "Type " before a number
inline constexpr int kTxtTypeNamePrivate = 198;  // type name of every type above 128 (process image)
inline constexpr int kTxtTestBit = 199;           // before a cause with the T bit
inline constexpr int kTxtPnBit = 201;             // before a cause with the P/N bit
inline constexpr int kTxtCauseName = 202;         // + cause 0..63
inline constexpr int kTxtOriginator = 267;        // before the originator address

// ---- information elements
inline constexpr int kTxtSummerTime = 269;        // SU of a CP56Time2a
inline constexpr int kTxtIvLong = 270;            // IV; + 1 NT, + 2 SB, + 3 BL (Logisch, few flags)
inline constexpr int kTxtReservedLong = 274;      // reserved bits (Logisch, few flags); SCO bit 1
inline constexpr int kTxtIvShort = 275;           // IV; + 1 NT, + 2 SB, + 3 BL; IV of a time tag
inline constexpr int kTxtSbShort = 277;           // SB of a time tag
inline constexpr int kTxtReservedShort = 279;     // reserved bits; SPE/OCI flags value
inline constexpr int kTxtOverflowLong = 280;      // OV in Logisch
inline constexpr int kTxtOverflowShort = 281;     // OV in the other views
inline constexpr int kTxtElapsedInvalid = 282;    // CP16Time2a with EI set
inline constexpr int kTxtElapsed = 283;           // CP16Time2a
inline constexpr int kTxtSinglePointFirst = 284;  // + SPI 0..1
inline constexpr int kTxtDoublePointFirst = 286;  // + DPI 0..3
inline constexpr int kTxtTransientLong = 290;     // VTI transient bit, Logisch
inline constexpr int kTxtTransientShort = 291;
inline constexpr int kTxtDayOfWeek = 292;
inline constexpr int kTxtTimeTagInvalid = 293;    // a time tag whose fields are out of range
inline constexpr int kTxtShortTypeFile = 298;     // file name of the short type names
inline constexpr int kTxtSpeFirst = 300;          // + (5 - bit): SRD, SIE, SL3, SL2, SL1, GS
inline constexpr int kTxtOciFirst = 306;          // + (3 - bit): CL3, CL2, CL1, GC
inline constexpr int kTxtSelectExecuteLong = 310; // + S/E bit, Logisch
inline constexpr int kTxtQualifierLong = 312;     // "qualifier=" before a value without a name
inline constexpr int kTxtQu = 313;                // "QU=" before a qualifier without a name
inline constexpr int kTxtQuFirst = 314;           // + QU - 1: short pulse, long pulse, persistent
inline constexpr int kTxtRegulatingStepFirst = 317;  // + RCS 0..3
inline constexpr int kTxtCoiAfterChange = 321;    // BS1 of a cause of initialisation
inline constexpr int kTxtCoiFirst = 323;          // + COI 0..2
inline constexpr int kTxtStationInterrogation = 326;
inline constexpr int kTxtGroupInterrogation = 327;
inline constexpr int kTxtKpaLong = 328;
inline constexpr int kTxtKpa = 329;
inline constexpr int kTxtPop = 330;
inline constexpr int kTxtLpc = 331;
inline constexpr int kTxtQl = 334;
inline constexpr int kTxtKpaFirst = 335;          // + KPA - 1: threshold, smoothing, low, high limit
inline constexpr int kTxtResetEventBuffer = 339;  // QRP 2
inline constexpr int kTxtQpaFirst = 340;          // + QPA - 1
inline constexpr int kTxtCounterFlagsLong = 343;  // + 0 IV, + 1 CA, + 2 CY (Logisch, few flags)
inline constexpr int kTxtSequenceLong = 346;
inline constexpr int kTxtFreezeFirst = 347;       // + FRZ 0..3
inline constexpr int kTxtGeneralCounterRequest = 351;
inline constexpr int kTxtCounterGroup = 352;
inline constexpr int kTxtResetProcess = 353;      // QRP 1
inline constexpr int kTxtCounterFlagsShort = 354; // + 0 IV, + 1 CA, + 2 CY
inline constexpr int kTxtSequenceShort = 357;
inline constexpr int kTxtSelectExecuteShort = 358;  // + S/E bit
inline constexpr int kTxtFrom = 360;              // before the start time of F_SC_NB_1
inline constexpr int kTxtTo = 361;                // before its stop time
inline constexpr int kTxtNof = 366;
inline constexpr int kTxtNos = 367;
inline constexpr int kTxtLof = 368;
inline constexpr int kTxtFrq = 369;
inline constexpr int kTxtSrq = 370;
inline constexpr int kTxtScq = 371;
inline constexpr int kTxtLsq = 372;
inline constexpr int kTxtChs = 373;
inline constexpr int kTxtAfq = 374;
inline constexpr int kTxtSof = 375;
inline constexpr int kTxtFrameTypeList = 378;      // selection box of the monitor frame type (count and items follow)
inline constexpr int kTxtFrameTypeName = 383;     // + frame type 0..2 of the monitor function
inline constexpr int kTxtAfterSource = 390;
inline constexpr int kTxtNoCounter = 391;         // QCC RQT 0
inline constexpr int kTxtMonitorFilter = 395;     // format: monitored port, addresses as entered
inline constexpr int kTxtControlFileSend = 396;    // control file names in the data directory: single telegram
inline constexpr int kTxtControlFileCommands = 397; // command file
inline constexpr int kTxtControlFileResponses = 398; // response-table file

// ---- line generator and log view
inline constexpr int kTxtControlKeyword = 399;     // first line of a command file
inline constexpr int kTxtControlLoaded = 400;      // logged after what a control file loaded
inline constexpr int kTxtControlRefused = 401;     // logged between the line number and a refused command line
inline constexpr int kTxtLabelCause = 402;
inline constexpr int kTxtLabelType = 403;
inline constexpr int kTxtLabelStation = 404;
inline constexpr int kTxtLabelObject = 405;
inline constexpr int kTxtLabelLink = 406;
inline constexpr int kTxtWithoutTime = 407;
inline constexpr int kTxtWithTime = 408;
inline constexpr int kTxtViewNameFirst = 409;     // + view - 3 (views 3..7)
inline constexpr int kTxtEndParameters = 420;     // "t1=%s t2=%s t3=%s k=%s w=%s"
inline constexpr int kTxtLogDisplay = 421;
inline constexpr int kTxtOnlineDisplay = 422;
inline constexpr int kTxtWithoutLink = 423;
inline constexpr int kTxtWithLink = 424;
inline constexpr int kTxtDateHeaderTelegram = 425;  // date header: before the number of the first telegram
inline constexpr int kTxtDateHeaderOf = 427;      // date header: before the number of telegrams in the log
inline constexpr int kTxtPageDate = 428;          // page header of an output
inline constexpr int kTxtPage = 429;
inline constexpr int kTxtSq1 = 430;
inline constexpr int kTxtSq0 = 431;
inline constexpr int kTxtStatus = 432;            // + status 0..60

// ---- main window
inline constexpr int kTxtTitle = 499;             // caption of the main window and the message boxes
inline constexpr int kTxtLinkTestHint = 502;       // status line of the link test window
inline constexpr int kTxtMenuButtonFirst = 504;   // + 0..6: File, Mode, Send, View, Parameters, Filter, Help
inline constexpr int kTxtPickStation = 519;       // pick list caption part: the station of a station-mode list
inline constexpr int kTxtPickNibble = 520;        // pick list caption part: the nibble of a nibble-mode list
inline constexpr int kTxtCounters = 521;          // "%s: %s telegrams, %s faulty"
inline constexpr int kTxtMenuMode = 523;          // + item of the Mode menu
inline constexpr int kTxtMenuSend = 528;          // + item of the Send menu
inline constexpr int kTxtMenuView = 532;          // + item of the View menu
inline constexpr int kTxtGeneralTitle = 556;       // general parameters dialog
inline constexpr int kTxtFunctionList = 560;       // selection box of the end function (count, then kTxtFunctionName)
inline constexpr int kTxtFunctionName = 562;      // + function of an end 0..3

// ---- connection ends
inline constexpr int kTxtRemoteAddress = 567;      // address field of a client or server
inline constexpr int kTxtTimerFirst = 570;         // + 3 * timer: t0, t1, t2, t3 fields
inline constexpr int kTxtWindowK = 582;
inline constexpr int kTxtWindowW = 585;
inline constexpr int kTxtAutoConfirm = 588;        // check box bcon
inline constexpr int kTxtTimeTagTest = 589;        // check box btest
inline constexpr int kTxtCommandTolerance = 590;
inline constexpr int kTxtLocalAddress = 593;       // address list of a client or server
inline constexpr int kTxtRefuseTwoAddresses = 595; // refusals of the connection-parameter fields
inline constexpr int kTxtRefuseAddress = 596;
inline constexpr int kTxtRefuseAndZero = 597;
inline constexpr int kTxtRefuseClientZero = 598;
inline constexpr int kTxtRefuseRange = 599;        // followed by "min..max"
inline constexpr int kTxtRefusePortZero = 600;
inline constexpr int kTxtNormalised100 = 603;      // value shown as 100 % for normalised measurands
inline constexpr int kTxtConnected = 607;         // a client connected
inline constexpr int kTxtConnectionAccepted = 608;  // a server accepted
inline constexpr int kTxtAdapter = 610;            // address list of the monitor: the network adapters
inline constexpr int kTxtCaptureFailed = 611;     // format: adapter, the capture library's reason
inline constexpr int kTxtCapturePrivilege = 612;  // how to let a user capture (setcap)
inline constexpr int kTxtApduLength = 613;
inline constexpr int kTxtCaptureDrops = 614;      // format: frames the kernel dropped
inline constexpr int kTxtCaptureUnreadable = 615;  // format: capture file, the capture library's reason
inline constexpr int kTxtMonitorAddresses = 616;   // address field of the monitor
inline constexpr int kTxtWriteCapture = 618;      // File command and dialog title: the log as a capture file
inline constexpr int kTxtNoAdapter = 619;         // no capture adapter
inline constexpr int kTxtCaptureFileDialog = 620;  // filter of the capture file dialog
inline constexpr int kTxtMonitorNeedsAdapter = 621; // followed by kTxtNoAdapter
inline constexpr int kTxtCaptureStarted = 622;    // followed by the adapter's name
inline constexpr int kTxtCaptureStopped = 623;    // followed by the adapter's name
inline constexpr int kTxtOpenLogFileDialog = 624;  // filter of the open-log dialog: logs and capture files
inline constexpr int kTxtColumnMonitored = 625;   // overview column 6 while ES1 monitors
inline constexpr int kTxtColumnPeer = 626;        // overview column 6 otherwise
inline constexpr int kTxtCaStructure = 627;        // field widths of the common address
inline constexpr int kTxtIoaStructure = 629;       // field widths of the object address
inline constexpr int kTxtSbTimeTags = 631;         // check box chbGen
inline constexpr int kTxtMaxLog = 633;             // log capacity field
inline constexpr int kTxtDataAddressList = 635;    // selection box cobxDatAdr
inline constexpr int kTxtTransferTimeout = 639;
inline constexpr int kTxtCallList = 641;           // selection box cobxAbruf
inline constexpr int kTxtIndexFileList = 645;      // selection box cobxIDX
inline constexpr int kTxtRefuseStructure = 649;
inline constexpr int kTxtDirCannotCreate = 650;    // followed by the directory
inline constexpr int kTxtPortTitle = 652;          // + 0 ES1, + 1 ES2: connection-parameter dialog
inline constexpr int kTxtWordOn = 672;            // command-line word for online
inline constexpr int kTxtOffline = 673;
inline constexpr int kTxtOnline = 674;

// ---- dialogs
inline constexpr int kTxtButtonOk = 676;
inline constexpr int kTxtButtonCancel = 677;
inline constexpr int kTxtButtonHelp = 678;
inline constexpr int kTxtMenuFilter = 683;        // + item of the Filter menu
inline constexpr int kTxtMenuHelp = 689;          // + item of the Help menu

// ---- filter dialog and filter files
inline constexpr int kTxtFilterTitleOutput = 692;
inline constexpr int kTxtFilterTitleLog = 693;
inline constexpr int kTxtFilterCondition = 694;   // selector of `ae` (count and items follow)
inline constexpr int kTxtFilterCompare = 699;     // selector of `bis` (count and items follow)
inline constexpr int kTxtFilterCriterion = 703;   // + criterion id 6..19: row label
inline constexpr int kTxtFilterSources = 704;     // check list E1, S1, E2, S2
inline constexpr int kTxtFilterStatus = 705;      // check list without fault, faulty
inline constexpr int kTxtFilterQualities = 706;   // check list IV, NT, SB, BL, EI, OV
inline constexpr int kTxtFilterQua1 = 707;
inline constexpr int kTxtFilterQua0 = 708;
inline constexpr int kTxtFilterIp = 723;
inline constexpr int kTxtFilterPort = 724;
inline constexpr int kTxtFilterFrom = 725;
inline constexpr int kTxtFilterTo = 726;
inline constexpr int kTxtLabelSelectExecute = 727;  // S/E check list beside QU and QL
inline constexpr int kTxtLabelCounterSeq = 728;     // sequence number of integrated totals
inline constexpr int kTxtValueLabelPrefix = 729;    // put before every value label
inline constexpr int kTxtValueLabelFirst = 730;     // + 0-based position in the type box; empty: the type has no value
inline constexpr int kTxtFilterSetName = 790;
inline constexpr int kTxtFilterReset = 792;
inline constexpr int kTxtFilterDelete = 793;
inline constexpr int kTxtFilterLoadSave = 794;
inline constexpr int kTxtFilterNotAFile = 795;    // "%s" is not a filter file
inline constexpr int kTxtFilterLoad = 796;
inline constexpr int kTxtFilterSave = 797;
inline constexpr int kTxtFilterFileDialog = 798;  // file dialog filter
inline constexpr int kTxtFilterExtension = 799;   // extension of named filter files
inline constexpr int kTxtLabelFile = 803;           // file selection of type 120
inline constexpr int kTxtLabelParamQualifier = 804;  // check list of the parameter qualifier; its hint is that of KPA
inline constexpr int kTxtCounterQualifier = 806;    // selection box of type 101
inline constexpr int kTxtHintQl = 815;
inline constexpr int kTxtLabelElapsed = 818;        // number of types 38 to 40
inline constexpr int kTxtHintQu = 820;
inline constexpr int kTxtLabelTime = 822;           // time row of a time tag
inline constexpr int kTxtLabelDate = 825;           // date row of a time tag
inline constexpr int kTxtHintCounterSeq = 828;
inline constexpr int kTxtPort = 841;               // port field of a client or server
inline constexpr int kTxtMonitorPort = 844;        // port field of the monitor
inline constexpr int kTxtLabelTriggerPar = 848;     // trigger parameter of triggers 0 to 2
inline constexpr int kTxtTrigger = 856;             // selection box of the triggers
inline constexpr int kTxtTriggerMark = 864;         // + trigger 0..4: the trigger in a send or parameter menu item
inline constexpr int kTxtRefusedOffline = 870;      // a start refused: the station is offline
inline constexpr int kTxtRefusedNotConnected = 871;  // the sending end is not connected
inline constexpr int kTxtRefusedLinkTest6 = 873;    // link-test switch 6 is set on the sending end
inline constexpr int kTxtNoActiveRows = 874;        // a list without active rows
inline constexpr int kTxtAskNoDataTransfer = 875;   // send although data transfer is not started?
inline constexpr int kTxtFilterKinds = 880;       // check list of the telegram kinds

// ---- files and object texts
inline constexpr int kTxtFileMissing = 882;       // "%s" does not exist
inline constexpr int kTxtStationKeyword = 883;    // object-text keyword: objects keyed by the whole common address
inline constexpr int kTxtSocketErrorFirst = 885;  // + socket error - 10035 (errors 10035..10071)
inline constexpr int kTxtLanguageName = 927;      // + language 0..1
inline constexpr int kTxtLabelTriggerMinute = 934;  // trigger parameter of triggers 3 and 4
inline constexpr int kTxtValueKindFirst = 936;      // + pick position: value kind and range of a type
inline constexpr int kTxtPickTypeName = 950;      // + type 128..133: names of the pick-list-only entries
inline constexpr int kTxtAdmissibleCauses = 1009; // + pick position: the causes admissible with that type
inline constexpr int kTxtQualityBits4 = 1085;       // check lists of the qualifier kinds: IV NT SB BL
inline constexpr int kTxtQualityBits5 = 1086;       // IV NT SB BL OV
inline constexpr int kTxtCounterBits = 1087;        // IV CA CY
inline constexpr int kTxtProtectionBits = 1088;
inline constexpr int kTxtSelectExecute = 1089;      // S/E
inline constexpr int kTxtParamBits = 1090;          // POP LPC
inline constexpr int kTxtParamFile = 1131;        // parameter file base name; its extension follows
inline constexpr int kTxtRefusedEndOff = 1135;      // a start refused: the sending end is off
inline constexpr int kTxtClipboardFull = 1136;    // output to the clipboard stopped at its limit
inline constexpr int kTxtNoEndCanOpen = 1137;

// ---- status panels and hints
inline constexpr int kTxtOff = 1139;
inline constexpr int kTxtOn = 1140;
inline constexpr int kTxtPanelLogDisplay = 1142;
inline constexpr int kTxtPanelOnlineDisplay = 1143;
inline constexpr int kTxtPanelOutputFilter = 1145;
inline constexpr int kTxtPanelLogFilter = 1146;
inline constexpr int kTxtHintOffline = 1148;      // + 1: online
inline constexpr int kTxtHintLogDisplay = 1151;   // + 1: online display
inline constexpr int kTxtHintIndicatorFirst = 1154;  // + 0..3: R1, T1, R2, T2
inline constexpr int kTxtClipboardFirst = 1159;   // + 0..2: Cut, Copy, Paste
inline constexpr int kTxtHelpFile = 1163;

// ---- pick list, outputs, log
inline constexpr int kTxtPickIp = 1164;           // after the count of IP texts
inline constexpr int kTxtPickCaption = 1165;      // + mode (1 types, 2 causes)
inline constexpr int kTxtPickObjects = 1168;      // after the count of object texts
inline constexpr int kTxtPickStations = 1169;     // after the count of station texts
inline constexpr int kTxtEndOfOutput = 1170;
inline constexpr int kTxtOutputCancelled = 1171;
inline constexpr int kTxtSeparator = 1172;        // field separator of the station's text files
inline constexpr int kTxtCsvHeader = 1173;
inline constexpr int kTxtSource = 1175;           // + source code 1..6; alone: internal message
inline constexpr int kTxtLinkState = 1182;        // + link state `lnk`
inline constexpr int kTxtListName = 1187;           // default list name and list editor caption, before the list number
inline constexpr int kTxtSetCaption = 1188;         // set editor caption, before the set number
inline constexpr int kTxtDefinitionCaption = 1189;  // editor caption, after the number
inline constexpr int kTxtOutputRunning = 1190;   // hint while an output runs
inline constexpr int kTxtEndOfLog = 1191;
inline constexpr int kTxtPanelTexts = 1192;
inline constexpr int kTxtPanelLog = 1194;
inline constexpr int kTxtOpenLogTitle = 1195;
inline constexpr int kTxtSaveLogTitle = 1196;
inline constexpr int kTxtLogSuffix = 1197;        // default suffix of the log file dialogs
inline constexpr int kTxtLogFileDialog = 1198;
inline constexpr int kTxtLogBase = 1199;          // log file base name
inline constexpr int kTxtLogExt = 1200;           // log file extension
inline constexpr int kTxtNotALog = 1201;          // "%s" is not a log file
inline constexpr int kTxtLogWriteError = 1202;    // followed by the log path
inline constexpr int kTxtLogReadError = 1203;     // followed by the log path
inline constexpr int kTxtOpenLogWhileOnline = 1204;
inline constexpr int kTxtDeleteLogQuestion = 1205;  // "%s": the log
inline constexpr int kTxtLogInUse = 1206;         // "%s": a log another running station writes
inline constexpr int kTxtTelegramsNotStored = 1207;  // "%s": telegrams the log could not store
inline constexpr int kTxtParamFileDamaged = 1208;  // "%s" the file, "%s" the name it is kept under
inline constexpr int kTxtFilterOff = 1212;
inline constexpr int kTxtFilterOn = 1213;
inline constexpr int kTxtNoOutputFilter = 1215;   // the output filter restricts nothing
inline constexpr int kTxtSendDefLoadFailed = 1216; // followed by a line break and the file
inline constexpr int kTxtSendDefSaveFailed = 1217; // followed by a line break and the file
inline constexpr int kTxtSendDefLoadTitle = 1218;
inline constexpr int kTxtSendDefSaveTitle = 1219;
inline constexpr int kTxtSendDefFileDialog = 1220; // file dialog filter
inline constexpr int kTxtSaveDefinitionsFirst = 1221; // Yes/No/Cancel before another file is loaded
inline constexpr int kTxtSendDefFile = 1222;      // send-definition file base name
inline constexpr int kTxtSendDefExt = 1223;       // its extension
inline constexpr int kTxtOptionsTitle = 1231;
inline constexpr int kTxtOptionCount = 1232;       // number of options the dialog shows
inline constexpr int kTxtOptionFirst = 1233;       // + option k
inline constexpr int kTxtResponseEditor = 1250;   // caption of the response table editor
inline constexpr int kTxtResponseSimulation = 1251;  // selection box of the simulation switch: off, on
inline constexpr int kTxtResponseLoad = 1255;     // pop-up of the response table editor: Load
inline constexpr int kTxtResponseSave = 1256;     // ... Save
inline constexpr int kTxtResponseFileFilter = 1257;  // file dialog filter of response table files
inline constexpr int kTxtHintResponseTable = 1258;   // hint of the editor's table
inline constexpr int kTxtResponseColumnFirst = 1260; // + column 0..8 of the editor's table

// ---- connection overview
inline constexpr int kTxtRowEs1 = 1280;
inline constexpr int kTxtRowEs2 = 1281;
inline constexpr int kTxtOverviewColumnFirst = 1282;  // + column 0..8: "width,caption"
inline constexpr int kTxtLinkTestNote = 1293;
inline constexpr int kTxtLinkTestClose = 1294;
inline constexpr int kTxtLinkTestTitle = 1295;     // followed by the end digit
inline constexpr int kTxtLinkTestCount = 1296;     // number of link-test entries
inline constexpr int kTxtLinkTestFirst = 1297;     // + switch i
inline constexpr int kTxtOutputToCapture = 1311;  // the capture file's item after the destinations of 1314
inline constexpr int kTxtPrintTitle = 1312;
inline constexpr int kTxtOutputKindCaption = 1313;
inline constexpr int kTxtOutputKinds = 1314;      // the destinations, a comma list
inline constexpr int kTxtOutputIsLiveLog = 1315;  // the output would overwrite the live log
inline constexpr int kTxtPrinterLabel = 1316;
inline constexpr int kTxtOutputNameLabel = 1317;
inline constexpr int kTxtPdfPrinter = 1318;       // the printer entry that writes a PDF file
inline constexpr int kTxtOutputHintFirst = 1319;  // + 0..2: lines of the dialog's hint
inline constexpr int kTxtInfoTitle = 1323;
inline constexpr int kTxtInfoProduct = 1324;
inline constexpr int kTxtInfoVersion = 1325;       // before the version numbers
inline constexpr int kTxtInfoLast = 1326;
inline constexpr int kTxtCapacityQuestion = 1328;  // the log is formatted afresh
inline constexpr int kTxtResponseWait = 1330;     // wait time of the answers (its hint follows)

// ---- print and export

// ---- captured frames
inline constexpr int kTxtMacLine = 1333;          // "%s -> %s  type %s"
inline constexpr int kTxtIpPair = 1334;           // "%s -> %s"
inline constexpr int kTxtConnection = 1335;
inline constexpr int kTxtDirection = 1336;        // "%s -> %s"
inline constexpr int kTxtDirectionServer = 1337;  // "%s <- %s"
inline constexpr int kTxtMacAddress = 1338;       // six octets
inline constexpr int kTxtIpLine = 1339;           // IPv4 header fields
inline constexpr int kTxtSetFileName = 1346;        // proposed single-set file name, before the set number
inline constexpr int kTxtListFileName = 1347;       // proposed list file name, before the list number
inline constexpr int kTxtResponseFileName = 1348;  // proposed response table file name
inline constexpr int kTxtTcpLine = 1350;          // "%s %s window=%s"
inline constexpr int kTxtTcpAck = 1351;
inline constexpr int kTxtTcpFlagFirst = 1352;     // + 2 flag + set: FIN .. URG, clear and set
inline constexpr int kTxtTcpSeq = 1364;
inline constexpr int kTxtEs2WhileMonitor = 1367;
inline constexpr int kTxtArpHardware = 1393;
inline constexpr int kTxtArpProtocol = 1394;
inline constexpr int kTxtArpHlen = 1395;
inline constexpr int kTxtArpPlen = 1396;
inline constexpr int kTxtArpOperation = 1397;
inline constexpr int kTxtArpSender = 1398;
inline constexpr int kTxtArpSenderIp = 1399;
inline constexpr int kTxtArpTarget = 1400;
inline constexpr int kTxtArpTargetIp = 1401;

// ---- --dump
inline constexpr int kTxtDumpCorruptRecord = 1402;   // the rest of block "%s" is skipped
inline constexpr int kTxtDumpBlockUnreadable = 1403; // block "%s"
inline constexpr int kTxtDumpRecordKind = 1404;      // a record of unknown kind or identity length
inline constexpr int kTxtDumpNotALog = 1405;         // "%s" is not a log file (and stays as it is)

inline constexpr int kTxtMenuFile = 1410;         // + item of the File menu

// ---- object texts
inline constexpr int kTxtSetFileExt = 1427;         // extension of single-set files
inline constexpr int kTxtControlLine = 1429;       // before the line number of a refused command line
inline constexpr int kTxtObjectTextExt = 1430;
inline constexpr int kTxtObjectTextFile = 1431;   // default object-text file name
inline constexpr int kTxtObjectTextErrors = 1432;
inline constexpr int kTxtObjectTextErrorLines = 1433;

// ---- LogNeu
inline constexpr int kTxtListLoadTitle = 1435;
inline constexpr int kTxtListSaveTitle = 1436;
inline constexpr int kTxtSetFileFilter = 1437;      // file dialog filter of single-set and list files
inline constexpr int kTxtSetLoadTitle = 1438;
inline constexpr int kTxtSetSaveTitle = 1439;
inline constexpr int kTxtResponseLoadTitle = 1440;
inline constexpr int kTxtResponseSaveTitle = 1441;
inline constexpr int kTxtResponseTable = 1442;     // logged before kTxtControlLoaded
inline constexpr int kTxtSuTimeTags = 1444;        // check box chbSZt
inline constexpr int kTxtDuplex = 1445;            // check box chbDuplex
inline constexpr int kTxtLogNeuCauseNumber = 1446;  // before the number of a cause without a name
inline constexpr int kTxtLogNeuTestBit = 1447;
inline constexpr int kTxtLogNeuPnBit = 1448;
inline constexpr int kTxtLogNeuOriginator = 1449;

// ---- colours
inline constexpr int kTxtColoursTitle = 1450;
inline constexpr int kTxtColoursSize = 1451;      // size label
inline constexpr int kTxtColoursSizes = 1452;     // the sizes, a comma list of 6-character entries
inline constexpr int kTxtColoursSample = 1453;    // sample column
inline constexpr int kTxtColoursText = 1454;      // text colour column
inline constexpr int kTxtColoursBackground = 1455;
inline constexpr int kTxtColoursGap = 1456;       // gap label (its hint follows)
inline constexpr int kTxtRoleNameFirst = 1458;    // + role 0..7
inline constexpr int kTxtColoursQualities = 1466; // the eight quality flags, a comma list
inline constexpr int kTxtPaletteName = 1467;      // + palette index 0..19
inline constexpr int kTxtColoursQualityLabel = 1487;
inline constexpr int kTxtMenuParameters = 1490;   // + item of the Parameters menu
inline constexpr int kTxtCauseColoursTitle = 1507;
inline constexpr int kTxtTypeColoursTitle = 1508;
inline constexpr int kTxtCauseColoursList = 1509;
inline constexpr int kTxtTypeColoursList = 1510;
inline constexpr int kTxtTableColoursText = 1511;
inline constexpr int kTxtTableColoursBackground = 1512;

inline constexpr int kTxtObjectTextUnreadable = 1519;  // "%s"
inline constexpr int kTxtBindFailed = 1579;       // binding a client to its local address failed

// ---- connection statistics
inline constexpr int kTxtStatsSummary = 1581;     // "%s" connections, pairs, start, end, duration
inline constexpr int kTxtStatsSaveHeading = 1582;
inline constexpr int kTxtStatsSaveRow = 1583;     // number, count, client, server, syn, telegrams, first, last, duration
inline constexpr int kTxtTimeTag1Time = 1594;       // type 127: start time; + 1 start date, + 2 end time, + 3 end date
inline constexpr int kTxtStatsButtonFirst = 1601; // + 0 Copy, 2 Clear, 4 Exit, 6 Help, 8 Save; each hint follows
inline constexpr int kTxtStatsGridHint = 1611;
inline constexpr int kTxtStatsSumsOnly = 1612;    // check box; its hint follows
inline constexpr int kTxtStatsColumnCount = 1615;
inline constexpr int kTxtStatsColumnFirst = 1616; // + column 0..10: "width,caption"

// ---- process image
inline constexpr int kTxtFilterDeleteQuestion = 1633;  // "%s": the filter set
inline constexpr int kTxtImageCaption = 1642;     // "%s" objects, start, end, duration
inline constexpr int kTxtImageButtonFirst = 1643; // + 0 Copy, 2 Clear, 4 Exit, 6 Help; each hint follows
inline constexpr int kTxtImageAuto = 1651;        // automatic widths
inline constexpr int kTxtImageGridHint = 1652;
inline constexpr int kTxtImageAutoHint = 1653;
inline constexpr int kTxtImageColumnCount = 1659;
inline constexpr int kTxtImageColumnFirst = 1660; // + column 0..16
inline constexpr int kTxtAskContinueList = 1679;    // load: continue from list %d into list %d?
inline constexpr int kTxtAskAppendList = 1680;      // save: list %d is full, append list %d?
inline constexpr int kTxtListLoaded = 1681;         // log: lists %s loaded, objects %s
inline constexpr int kTxtOutputSaveTitle = 1682;  // save dialog of the output file
inline constexpr int kTxtOutputFileDialog = 1683;
inline constexpr int kTxtOutputDirectory = 1684;  // before the output directory
inline constexpr int kTxtNewLogEvery = 1686;       // check box chbLog
inline constexpr int kTxtLogHours = 1687;          // hours field and its unit
inline constexpr int kTxtLogNameDate = 1689;       // check box chbMitDatum
inline constexpr int kTxtImageFull = 1690;        // "%s": the limit; a new object was refused
inline constexpr int kTxtGermanButtons = 1692;    // German button captions, ten characters each
inline constexpr int kTxtButtonCaptions = 1693;   // the standard captions they replace, same columns
inline constexpr int kTxtStatsLimitQuestion = 1694;  // behind the table size: the limit is reached
inline constexpr int kTxtStatsLimitSave = 1695;      // save and clear?
inline constexpr int kTxtFileServeError = 1696;   // file transfer, serving: file "%s", error "%s"
inline constexpr int kTxtFileReceiveError = 1697; // receiving
inline constexpr int kTxtPrinterBusy = 1698;

// ---- file-transfer qualifier explanations
inline constexpr int kTxtFrqPositive = 1700;      // FRQ bit 7 clear; + 1 set
inline constexpr int kTxtSrqReady = 1702;         // SRQ bit 7 clear; + 1 set
inline constexpr int kTxtScqFirst = 1704;         // + SCQ - 1 (1..7)
inline constexpr int kTxtLsqFirst = 1711;         // + LSQ - 1 (1..4)
inline constexpr int kTxtAfqFirst = 1715;         // + AFQ - 1 (1..4)

// ---- data directory and saving
inline constexpr int kTxtDirChooserTitle = 1720;
inline constexpr int kTxtDirChooserButton = 1721;
inline constexpr int kTxtCreateDirQuestion = 1722;
inline constexpr int kTxtDataDirField = 1723;
inline constexpr int kTxtDataDirMissing = 1725;
inline constexpr int kTxtDataDirNotFirst = 1726;
inline constexpr int kTxtDirNotWritable1 = 1727;  // 1727 dir 1728 line break 1729
inline constexpr int kTxtDirNotWritable2 = 1728;
inline constexpr int kTxtDirNotWritable3 = 1729;
inline constexpr int kTxtDoublePointValueFirst = 1731;  // + value 0..3: name of a double-point value
inline constexpr int kTxtSinglePointValueFirst = 1732;  // + value 0..1: name of a single-point value
inline constexpr int kTxtRegulatingStepValueFirst = 1735;  // + value 0..3: name of a regulating-step value

// ---- send definition editors (each label n carries its hint n + 1)
inline constexpr int kTxtLabelSetName = 1860;       // editor fields, each with its hint: name
inline constexpr int kTxtLabelTelegrams = 1862;     // telegrams per start
inline constexpr int kTxtLabelPasses = 1864;        // passes per start
inline constexpr int kTxtLabelObjectsPerPass = 1866;
inline constexpr int kTxtLabelWait = 1868;          // wait time in milliseconds
inline constexpr int kTxtLabelSendEnd = 1870;       // sending end 0..2
inline constexpr int kTxtLabelSendType = 1872;      // type identification (F12: pick list)
inline constexpr int kTxtLabelSendCause = 1874;     // cause of transmission
inline constexpr int kTxtLabelSendOriginator = 1876;
inline constexpr int kTxtLabelSendCa = 1878;        // common address
inline constexpr int kTxtLabelSendOa = 1880;        // information object address
inline constexpr int kTxtLabelRawBytes = 1882;      // raw bytes in hexadecimal (types 131, 132)
inline constexpr int kTxtLabelDataFile = 1884;      // data file (type 133)
inline constexpr int kTxtLabelDirectory = 1886;     // the last received directory (type 126)
inline constexpr int kTxtTestNeg = 1887;            // check list: T and P/N bits of the cause
inline constexpr int kTxtTimeFlags1 = 1888;         // check list: IV, SB of a time tag
inline constexpr int kTxtTimeFlags2 = 1889;         // check list: SU, WT of a time tag
inline constexpr int kTxtTransient = 1890;          // check box of a transient step position
inline constexpr int kTxtButtonSend = 1891;
inline constexpr int kTxtSetEditorMenu = 1892;      // pop-up of the set editor: Load, Save
inline constexpr int kTxtListEditorMenu = 1893;     // pop-up of the list editor: Cut, Copy, Paste, Load, Save
inline constexpr int kTxtListColumns = 1894;        // titles of the object table's columns 0..8
inline constexpr int kTxtListCounts = 1895;         // "%s active rows, highest %s"
inline constexpr int kTxtListPassSent = 1896;      // status line of the list editor: "%s" passes sent
inline constexpr int kTxtListFileFilter = 1897;    // file dialog filter of list files
inline constexpr int kTxtHintListTable = 1898;     // hint of the list editor's object table

// ---- the window: log filter notice, find, go to, copy, shown count
inline constexpr int kTxtLogFilterNotStored = 1930;  // the log filter dialog's notice
inline constexpr int kTxtLogFilterDropped = 1931;    // " (%s dropped)" behind the log filter panel
inline constexpr int kTxtNoLogFilter = 1932;         // the log filter restricts nothing
inline constexpr int kTxtShownOf = 1933;             // mode line: "shown %s of %s"
inline constexpr int kTxtShownCounting = 1934;       // mode line while counting: "%s" the total
inline constexpr int kTxtCommonAddressWhole = 1935;  // filter row of a one-field common address
inline constexpr int kTxtObjectAddressWhole = 1936;  // filter row of a one-field object address
inline constexpr int kTxtFilterQua1Hint = 1937;      // tool-tips of the filter dialog
inline constexpr int kTxtFilterQua0Hint = 1938;
inline constexpr int kTxtFilterKindsHint = 1939;
inline constexpr int kTxtFilterSourcesHint = 1940;
inline constexpr int kTxtFilterFieldHint = 1941;     // "%s": the field's number
inline constexpr int kTxtNoObjectTextFile = 1942;    // status panel: no object-text file loaded
inline constexpr int kTxtMenuFind = 1943;            // + 0 find, 1 next, 2 previous, 3 go to, 4 copy
inline constexpr int kTxtMenuLogFilterSwitch = 1948;
inline constexpr int kTxtFindTitle = 1949;
inline constexpr int kTxtFindWhat = 1950;            // entry field (its hint follows)
inline constexpr int kTxtFindMatchCase = 1952;
inline constexpr int kTxtFindNotFound = 1953;        // "%s": the text; forward
inline constexpr int kTxtFindNotFoundBack = 1954;    // backward
inline constexpr int kTxtFindProgress = 1955;        // "%s" text, "%s" examined, "%s" of
inline constexpr int kTxtGoToTitle = 1956;
inline constexpr int kTxtGoToNumber = 1957;          // "%s": the number of telegrams
inline constexpr int kTxtGoToOutside = 1958;         // "%s" number of telegrams, "%s" the number asked for
inline constexpr int kTxtCopyLimit = 1959;           // "%s": the most telegrams one copy takes
inline constexpr int kTxtCannotSave = 1960;       // lead of a save error message

}  // namespace telebench
