// The interface's locale for one scope: numbers are shown and read in its form.
#pragma once

#include <QLocale>

namespace ktv::test
{

class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(before_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    static QLocale english() { return QLocale(QLocale::English, QLocale::UnitedKingdom); }
    static QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }

private:
    QLocale before_;
};

} // namespace ktv::test
