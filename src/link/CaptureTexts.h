#pragma once
// Numbers of the language texts the monitor function uses.
namespace telebench {

constexpr int kTxtMonitorFilter = 395;     // format: monitored port, addresses as entered
constexpr int kTxtCaptureFailed = 611;     // format: adapter, the capture library's reason
constexpr int kTxtCapturePrivilege = 612;  // how to let a user capture (setcap)
constexpr int kTxtCaptureDrops = 614;      // format: frames the kernel dropped
constexpr int kTxtNoAdapter = 619;         // no capture adapter
constexpr int kTxtCaptureStarted = 622;    // followed by the adapter's name
constexpr int kTxtCaptureStopped = 623;    // followed by the adapter's name
constexpr int kTxtCaptureStatusBase = 432;  // + status: the status texts of the records

}  // namespace telebench
