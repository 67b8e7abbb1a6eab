#pragma once

#include <QString>

namespace morvex {

// The text of the help window; every line ends with a carriage return and a line feed.
QString HelpText();

}  // namespace morvex
