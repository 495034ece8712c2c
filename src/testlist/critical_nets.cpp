/*
 * Reads a critical-net list from XML with Qt's DOM. readCriticalNetFile opens the file, refuses
 * any over 64 MiB and passes the bytes to parseCriticalNets. That function collects the Name
 * attributes of the child elements of the first CriticalNets element. Each failure comes back as
 * ok false with a reason instead of an exception.
 */
#include "testlist/critical_nets.h"

#include "platform/qt_operator_messages.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

namespace ktv
{

namespace
{

    // Lists are a few thousand names; anything far larger is not one.
    constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

} // namespace

CriticalNetRead parseCriticalNets(const QByteArray& xml)
{
    CriticalNetRead read;
    QDomDocument document;
    QString error;
    int line = 0, column = 0;
    // Without namespace processing, element names are compared as written.
    if (!document.setContent(xml, false, &error, &line, &column)) {
        read.reason = QStringLiteral("%1 (line %2, column %3)")
                          .arg(error)
                          .arg(line)
                          .arg(column)
                          .toStdString();
        return read;
    }
    const QDomNodeList lists = document.elementsByTagName(QStringLiteral("CriticalNets"));
    if (lists.isEmpty()) {
        read.reason = "the file holds no CriticalNets element";
        return read;
    }
    // Only direct children of the first list count; later CriticalNets elements and deeper nesting
    // are ignored.
    const QDomNodeList entries = lists.item(0).childNodes();
    for (int i = 0; i < entries.count(); ++i) {
        // Text and comment nodes turn into null elements here and are skipped.
        const QDomElement entry = entries.item(i).toElement();
        if (entry.isNull() || !entry.hasAttribute(QStringLiteral("Name")))
            continue;
        // Duplicate names are kept as listed; criticalNetFields merges them later.
        read.names.push_back(toCp1252(entry.attribute(QStringLiteral("Name"))));
    }
    if (read.names.empty()) {
        read.reason = "the CriticalNets element holds no entry with a Name";
        return read;
    }
    read.ok = true;
    return read;
}

CriticalNetRead readCriticalNetFile(const std::string& path)
{
    // The path is taken as local 8-bit text.
    QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    if (!file.open(QIODevice::ReadOnly)) {
        CriticalNetRead read;
        read.reason = file.errorString().toStdString();
        return read;
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxFileBytes) {
        CriticalNetRead read;
        read.reason = "the file is too large for a critical-net list";
        return read;
    }
    return parseCriticalNets(file.readAll());
}

} // namespace ktv
