// Critical-net lists from XML files: the names of the `Name` attributes of the entries of the
// first CriticalNets element, in document order. The file is read from the local disk only; the
// parser resolves no external entity and fetches nothing.
#pragma once

#include "database/critical_net_list.h"

#include <QByteArray>

#include <string>

namespace ktv
{

struct CriticalNetRead {
    bool ok = false;
    CriticalNetList names;
    std::string
        reason; // UTF-8: why the file gave no list (the parser's reason, or what is missing)
};

// The list in an XML text. An entry is a child element of the list element with a Name
// attribute, taken unchanged; comments and other nodes between the entries are passed over. A
// document without a list element, or whose list holds no entry, gives no list.
CriticalNetRead parseCriticalNets(const QByteArray& xml);

// The same for a file; an unreadable or oversized file gives no list.
CriticalNetRead readCriticalNetFile(const std::string& path);

} // namespace ktv
