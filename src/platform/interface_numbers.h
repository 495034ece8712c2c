// Numbers as the operator sees and types them: in the form of the interface's locale (its
// decimal separator, no group separators). Station files keep their own stored form.
#pragma once

#include <QChar>
#include <QString>

#include <string>

namespace ktv
{

// The decimal separator of the interface ("." in an English interface, "," in a German one).
QChar interfaceDecimalPoint();

// A value with a fixed number of decimals in the interface's form; -0 shows as 0.
QString interfaceNumber(double value, int decimals);
std::string interfaceNumberText(double value, int decimals);
// A value in its general form (up to 15 significant digits, no trailing zeros) in the
// interface's form.
QString interfaceGeneralNumber(double value);

} // namespace ktv
