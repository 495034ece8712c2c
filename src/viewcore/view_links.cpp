/*
 * Keeps the two link pointers in file-local variables, nullptr until a window sets them; each
 * getter returns the pointer last set, possibly nullptr.
 */
#include "viewcore/view_links.h"

namespace ktv
{

namespace
{

    ComponentListLink* gComponentListLink = nullptr;
    SignatureViewLink* gSignatureViewLink = nullptr;

} // namespace

ComponentListLink* componentListLink()
{
    return gComponentListLink;
}

void setComponentListLink(ComponentListLink* link)
{
    gComponentListLink = link;
}

SignatureViewLink* signatureViewLink()
{
    return gSignatureViewLink;
}

void setSignatureViewLink(SignatureViewLink* link)
{
    gSignatureViewLink = link;
}

} // namespace ktv
