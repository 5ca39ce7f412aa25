#pragma once
// Time tags: the text form [mm:ss:cc] of a time, the only timing a lyrics document carries.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace utamark {

// The time of [99:59:99], the largest time a tag can hold.
inline constexpr int MaxTagMsec = 5999990;

// Milliseconds of a tag. Characters 2–3, 5–6 and 8–9 are read as minutes, seconds and
// hundredths; the brackets and colons are not examined. Unreadable text gives 0.
int TagToMsec(QStringView tag);

// The tag of a time; the milliseconds below a hundredth are dropped. Callers that store the
// result clamp first (ClampTagMsec): from 100 minutes on the text is no longer a tag.
QString MsecToTag(int msec);

// True exactly for "[" d d ":" d d ":" d d "]" with ASCII digits d.
bool IsTimeTag(QStringView text);

// The one clamp for every computed time that is stored as a tag.
constexpr int ClampTagMsec(std::int64_t msec) {
    return msec < 0 ? 0 : msec > MaxTagMsec ? MaxTagMsec : static_cast<int>(msec);
}

// A time as the position read-out and a stored tag show it: to the hundredth, rounded down;
// never below 0. What a tag key stores is what the read-out showed.
constexpr std::int64_t ShownMsec(std::int64_t msec) {
    return msec < 0 ? 0 : msec - msec % 10;
}

// The position read-out: the tag's three fields without brackets ("00:00:00").
QString MsecToTimeText(std::int64_t msec);

} // namespace utamark
