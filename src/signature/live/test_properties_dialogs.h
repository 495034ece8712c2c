// The two test-properties editors: frmBRSetASAProperties ("Set Test Properties"), the whole set
// with the values that differ among the edited points shown greyed, and
// frmBRSetASAPropertiesTolerance ("Set Test Properties - Tolerance"). Both work on a
// TestPropertiesExchange (test_properties.h) that the caller fills and reads back.
#pragma once

#include "signature/live/test_properties.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ktv
{

class TestPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestPropertiesDialog(TestPropertiesExchange& exchange, QWidget* parent = nullptr);

    void cmdApply_Click();
    void cmdCancel_Click();
    void SAP_LoadDefaults();

    // Whether a control shows its value as mixed (greyed), for tests.
    static bool showsMixed(const QWidget* control);

    void done(int result) override;

private:
    void SAP_LoadControls();
    void showValues(const TestProperties& values);
    void SAP_StoreControls();
    void markMixed(QWidget* control, bool mixed);
    // The operator changed the control of `bit`: its value is no longer mixed.
    void touched(TestPropertiesDiffersMask bit);
    void commonsTouched(QCheckBox* box);

    TestPropertiesExchange& exchange_;
    TestPropertiesDiffersMask mixed_ = 0;
    std::array<QComboBox*, kSlotsPerTestPoint> range_ {};
    std::array<QComboBox*, kSlotsPerTestPoint> frequency_ {};
    QLineEdit* txtHMXTdxASATolerance_ = nullptr;
    QLineEdit* txtHMXTdxASAPrecharge_ = nullptr;
    std::array<QCheckBox*, 4> chkProberCommon_ {};
    QGroupBox* fraZelTest_ = nullptr;
    QCheckBox* chkHMXTdxBusTestStatus_ = nullptr;
    QLineEdit* txtHMXTdxBusTestTolerance_ = nullptr;
    QCheckBox* chkProberForceSafeFlyHeight_ = nullptr;
    QCheckBox* chkProberRelearnZHeight_ = nullptr;
};

class TestToleranceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestToleranceDialog(TestPropertiesExchange& exchange, QWidget* parent = nullptr);

    void cmdApply_Click();
    void done(int result) override;

private:
    TestPropertiesExchange& exchange_;
    QLineEdit* txtHMXTdxASATolerance_ = nullptr;
};

} // namespace ktv
