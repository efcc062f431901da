#pragma once
// The error box: where a failed run's message reaches the user.

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace rodozez {

// The message as the box shows it: a full stop is added when the message is not empty and its
// last character's code is above that of the full stop, so "File not found" gets one and a
// message ending in ".", " ", ")" or "," is left as it is.
std::string ErrorBoxText(std::string_view message);

// Shows `message` (UTF-8) modally over `parent`: `caption` as the title, the stop icon and one
// OK button. Returns when the user has pressed OK.
void ShowErrorBox(QWidget* parent, const QString& caption, std::string_view message);

} // namespace rodozez
