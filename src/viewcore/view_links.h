// How one view tells another something without including the other's window: the commands one
// view runs in another, the component selection that travels between them, and the few requests
// that carry arguments, each served by the window that is open (nobody, and nothing done, while
// it is closed).
#pragma once

#include <string>
#include <string_view>

namespace ktv
{

namespace keys
{

    inline constexpr std::string_view BV_Zoom_In = "BV_Zoom_In";
    inline constexpr std::string_view BV_Zoom_Out = "BV_Zoom_Out";
    // The test list's selection of the component named in gComponentToSelect.
    inline constexpr std::string_view TL_Select_Component = "TL_Select_Component";

} // namespace keys

// The component another view asks the test list to select (TL_Select_Component): commands run by
// key carry no arguments.
inline std::string gComponentToSelect;

// The test list as the other views ask it.
class ComponentListLink
{
public:
    // Marks the pin of the selected component nearest the point (thou) in the views.
    virtual void TL_Display_ComponentPin(double& dblMousePickX, double& dblMousePickY) = 0;
    // Shows the component's row again (its results may have changed).
    virtual void TL_RefreshTestList(std::string& component) = 0;

protected:
    ~ComponentListLink() = default;
};

// The signature view as the other views ask it.
class SignatureViewLink
{
public:
    // Shows the page that holds the pin's first signature.
    virtual void SV_DisplayFirstSignaturePin(std::string& pin) = 0;

protected:
    ~SignatureViewLink() = default;
};

// The open test list and signature view, or nullptr; each window sets itself while it lives.
ComponentListLink* componentListLink();
void setComponentListLink(ComponentListLink* link);
SignatureViewLink* signatureViewLink();
void setSignatureViewLink(SignatureViewLink* link);

} // namespace ktv
