#pragma once
// Internal messages of the station: events, texts and end opened/closed
// records, logged like telegrams (kind 4).
#include <QString>
#include <cstdint>

namespace telebench {

struct T_ComVar;
struct T_Telegramm;

// Event message: value `wert`, remote port of the end, send code of the end.
// A `text` (the system's own wording of a socket error) follows them in the
// record: a length byte and its characters.
void MeldeEreignis(T_ComVar& end, uint8_t code, uint32_t wert, const QString& text = {});
// Text message of an end (receive code of the end); texts are cut to 255 characters.
void MeldeText(T_ComVar& end, const QString& text, uint8_t stufe);
// Text message not tied to an end, with the given source code.
void MeldeTextOhneEnde(struct Station& st, const QString& text, uint8_t stufe, uint8_t ek);
// End opened (44) or closed (45), with the end's log counters and parameters;
// the end's free log text follows the opening record and precedes the closing one.
void MeldeOffenZu(T_ComVar& end, uint8_t stat);

// The records themselves, without logging (for tests and the log's own use).
T_Telegramm BaueEreignis(const T_ComVar& end, uint8_t code, uint32_t wert, const QString& text = {});
// Where an event record keeps its text.
constexpr int kEreignisText = 8;
constexpr int kEreignisTextMax = 200;
T_Telegramm BaueText(const QString& text, uint8_t stufe, uint8_t ek);

}  // namespace telebench
