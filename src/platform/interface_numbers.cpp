/*
 * Formats numbers in the default locale's form, leaving group separators out of the output and
 * refusing them in input.
 */
#include "platform/interface_numbers.h"

#include <QLocale>

#include <cmath>

namespace ktv
{

namespace
{

    QLocale interfaceLocale()
    {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return locale;
    }

} // namespace

QChar interfaceDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    // Falls back to '.' when the locale gives an empty decimal point.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString interfaceNumber(double value, int decimals)
{
    // With 2 decimals, -0.004 formats as "-0.00"; because 0.004 < 0.005, the sign is removed,
    // giving "0.00".
    QString text = interfaceLocale().toString(value, 'f', decimals);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(interfaceLocale().negativeSign())
        && std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        text.remove(0, interfaceLocale().negativeSign().size());
    return text;
}

std::string interfaceNumberText(double value, int decimals)
{
    return interfaceNumber(value, decimals).toStdString();
}

QString interfaceGeneralNumber(double value)
{
    return interfaceLocale().toString(value, 'g', 15);
}

} // namespace ktv
