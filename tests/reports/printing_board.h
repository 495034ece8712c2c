// A small learnt board for the printing tests: components whose test points have set-ups in use
// with curves that draw visibly, the test list's rows as printing reads them, and the PDF printer
// writing into a temporary folder.
#pragma once

#include "database/board_model.h"
#include "reports/ui/signature_pages.h"

#include <QPdfDocument>

#include <string>
#include <vector>

namespace ktv::test
{

struct PrintingRow {
    std::string name;
    bool selected = false;
};

class PrintingRows : public ComponentRows
{
public:
    std::vector<PrintingRow> list;
    int current = 1;
    int busyCalls = 0;
    int rows() const override { return static_cast<int>(list.size()) + 1; }
    std::string component(int row) const override { return list.at(row - 1).name; }
    bool selected(int row) const override { return list.at(row - 1).selected; }
    int currentRow() const override { return current; }
    void setCurrentRow(int row) override { current = row; }
    void setBusy(bool) override { ++busyCalls; }
};

// One test point with `setups` set-ups in state `state` (slot numbers from 1).
inline void addPrintedPoint(const char* component, const char* pin, const char* package,
    std::initializer_list<int> setups, std::int16_t state)
{
    TestPointRecord t;
    t.Component = component;
    t.Pin = pin;
    t.PackageDescription = package;
    for (const int s : setups) {
        SignatureSlot& slot = t.Slot[static_cast<std::size_t>(s - 1)];
        slot.RangeBitmask = 8;
        slot.FrequencyBitmask = 2;
        slot.Reference.SetupState = state;
        slot.Reference.Deviation = 12;
        for (std::size_t c = 0; c < 100; ++c) {
            slot.Reference.LearntCurve[c] = static_cast<std::uint8_t>(28 + 2 * c);
            slot.Reference.LearntOCCurve[c] = static_cast<std::uint8_t>(128);
            slot.Reference.CurrentCurve[c] = static_cast<std::uint8_t>(30 + 2 * c);
            slot.Reference.CurrentOCCurve[c] = static_cast<std::uint8_t>(120);
        }
    }
    gTestPointTable.append(t);
}

inline std::string pageText(QPdfDocument& pdf, int page)
{
    return pdf.getAllText(page).text().toStdString();
}

} // namespace ktv::test
