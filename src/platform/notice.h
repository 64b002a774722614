// notice.h — the icon of a notice, as a rule or a data function states it
// without knowing any widget. The values are those of the message boxes, so
// the message seam shows it as it is.
#pragma once

enum class NoticeIcon : int { None = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };
