// The station settings kept in ktv.ini (station folder): one settings object, the process-wide
// gCfg names every module reads, and the reader and writer of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ktv
{

// Every setting of ktv.ini. Texts hold the file's Windows-1252 bytes; they are converted only
// where they are shown.
struct GlobalSettings {
    // [Video]
    std::int16_t VideoControlEnabled = 0;
    std::int32_t BackCameraIndex = 0;
    std::int32_t FrontCameraIndex = 0;
    std::int32_t OffsetOpenCVX = 0;
    std::int32_t OffsetOpenCVY = 0;
    std::int16_t WaitBeforeTakeImage = 0;
    std::int32_t MaxDistanceX = 0;
    std::int32_t MaxDistanceY = 0;
    std::string PathToAutoAlignImages;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t CrosshairLength = 0;
    // [Prober]
    std::int32_t TableMinX = 0;
    std::int32_t TableMinY = 0;
    std::int32_t TableMaxX = 0;
    std::int32_t TableMaxY = 0;
    double CalibrationX = 0;
    double CalibrationY = 0;
    std::int32_t StepsPerInch = 0;
    std::int16_t AutoHomeMode = 0;
    std::int16_t AlignBeforeTestAll = 0;
    std::int16_t ZCompression = 0;
    std::int16_t LearnZHeight = 0;
    std::int16_t ClearResultAfterPrinting = 0;
    std::int16_t RfHeadMounted = 0;
    double AdjustmentX = 0;
    double AdjustmentY = 0;
    double PositionAdjustmentCylinderX = 0;
    double PositionAdjustmentCylinderY = 0;
    std::int16_t BarcodeReaderMounted = 0;
    // The code that opens the prober diagnostics; a [Prober] section without it gives the
    // factory value.
    std::string ServiceCode = "QPL418";
    std::int16_t StatusLightsMounted = 0;
    // [HMX]
    std::int16_t ComPort = 0;
    std::int16_t IdleMode = 0;
    // [Signatures]
    std::int32_t SignatureBackgroundColour = 0;
    std::int32_t SignatureAxisColour = 0;
    std::int32_t SignatureLearntColour = 0;
    std::int32_t SignatureCurrentColour = 0;
    // [Testing]
    std::int16_t Signature1Range = 0;
    std::int16_t Signature1Freq = 0;
    std::int16_t Signature2Range = 0;
    std::int16_t Signature2Freq = 0;
    std::int16_t Signature3Range = 0;
    std::int16_t Signature3Freq = 0;
    std::int16_t Signature4Range = 0;
    std::int16_t Signature4Freq = 0;
    std::int16_t Signature5Range = 0;
    std::int16_t Signature5Freq = 0;
    std::int16_t AsaTolerance = 0;
    std::int16_t AsaPrecharge = 0;
    std::int16_t SwitchableCommons = 0;
    std::int16_t BusTestStatus = 0;
    std::int16_t BusTestTolerance = 0;
    std::int16_t RetestOnFail = 0;
    // [Fault Entry]
    std::int16_t FESelection = 0;
    // [Prompts]
    std::int16_t ShowBoardNotesOnFileOpen = 0;
    std::int16_t ConfirmBeforeDeletionOfData = 0;
    std::int16_t ConfirmBeforeSavingDuplicateVendor = 0;
    std::int16_t ConfirmBeforeSavingOpenCircuits = 0;
    std::int16_t DisplaySummaryAfterTest = 0;
    // [Print Report]
    std::string CompanyName;
    std::string OperatorName;
    std::string BatchNumber;
    std::string Comment;
    std::string PathToReports;
    std::int32_t PrintSpecialReport = 0;
    // [Software]
    std::string SoftwareName;

    friend bool operator==(const GlobalSettings&, const GlobalSettings&) = default;
};

// The settings in force for the whole process.
inline GlobalSettings gGlobalSettings;

// −1 after ktv.ini was read or written, 0 when it was missing or could not be read.
inline std::int16_t gCfgLoaded = 0;

// The process-wide names of the settings, one per key.
inline std::int32_t& gCfgBackCameraIndex = gGlobalSettings.BackCameraIndex;
inline std::int32_t& gCfgFrontCameraIndex = gGlobalSettings.FrontCameraIndex;
inline std::int32_t& gCfgOffsetOpenCVX = gGlobalSettings.OffsetOpenCVX;
inline std::int32_t& gCfgOffsetOpenCVY = gGlobalSettings.OffsetOpenCVY;
inline std::int32_t& gCfgMaxDistanceX = gGlobalSettings.MaxDistanceX;
inline std::int32_t& gCfgImageHeight = gGlobalSettings.ImageHeight;
inline std::int32_t& gCfgCrosshairLength = gGlobalSettings.CrosshairLength;
inline std::int32_t& gCfgTableMinX = gGlobalSettings.TableMinX;
inline std::int32_t& gCfgTableMinY = gGlobalSettings.TableMinY;
inline std::int32_t& gCfgTableMaxX = gGlobalSettings.TableMaxX;
inline std::int32_t& gCfgTableMaxY = gGlobalSettings.TableMaxY;
inline double& gCfgCalibrationX = gGlobalSettings.CalibrationX;
inline double& gCfgCalibrationY = gGlobalSettings.CalibrationY;
inline std::int16_t& gCfgAlignBeforeTestAll = gGlobalSettings.AlignBeforeTestAll;
inline std::int16_t& gCfgZCompression = gGlobalSettings.ZCompression;
inline std::int16_t& gCfgLearnZHeight = gGlobalSettings.LearnZHeight;
inline std::int16_t& gCfgClearResultAfterPrinting = gGlobalSettings.ClearResultAfterPrinting;
inline std::int16_t& gCfgRfHeadMounted = gGlobalSettings.RfHeadMounted;
inline double& gCfgAdjustmentX = gGlobalSettings.AdjustmentX;
inline double& gCfgAdjustmentY = gGlobalSettings.AdjustmentY;
inline double& gCfgPositionAdjustmentCylinderX = gGlobalSettings.PositionAdjustmentCylinderX;
inline double& gCfgPositionAdjustmentCylinderY = gGlobalSettings.PositionAdjustmentCylinderY;
inline std::int16_t& gCfgBarcodeReaderMounted = gGlobalSettings.BarcodeReaderMounted;
inline std::string& gCfgServiceCode = gGlobalSettings.ServiceCode;
inline std::int16_t& gCfgStatusLightsMounted = gGlobalSettings.StatusLightsMounted;
inline std::int16_t& gCfgComPort = gGlobalSettings.ComPort;
inline std::int16_t& gCfgIdleMode = gGlobalSettings.IdleMode;
inline std::int32_t& gCfgSignatureBackgroundColour = gGlobalSettings.SignatureBackgroundColour;
inline std::int32_t& gCfgSignatureAxisColour = gGlobalSettings.SignatureAxisColour;
inline std::int32_t& gCfgSignatureLearntColour = gGlobalSettings.SignatureLearntColour;
inline std::int32_t& gCfgSignatureCurrentColour = gGlobalSettings.SignatureCurrentColour;
inline std::int16_t& gCfgSignature1Range = gGlobalSettings.Signature1Range;
inline std::int16_t& gCfgSignature1Freq = gGlobalSettings.Signature1Freq;
inline std::int16_t& gCfgSignature2Range = gGlobalSettings.Signature2Range;
inline std::int16_t& gCfgSignature2Freq = gGlobalSettings.Signature2Freq;
inline std::int16_t& gCfgSignature3Range = gGlobalSettings.Signature3Range;
inline std::int16_t& gCfgSignature3Freq = gGlobalSettings.Signature3Freq;
inline std::int16_t& gCfgSignature4Range = gGlobalSettings.Signature4Range;
inline std::int16_t& gCfgSignature4Freq = gGlobalSettings.Signature4Freq;
inline std::int16_t& gCfgSignature5Range = gGlobalSettings.Signature5Range;
inline std::int16_t& gCfgSignature5Freq = gGlobalSettings.Signature5Freq;
inline std::int16_t& gCfgAsaTolerance = gGlobalSettings.AsaTolerance;
inline std::int16_t& gCfgAsaPrecharge = gGlobalSettings.AsaPrecharge;
inline std::int16_t& gCfgSwitchableCommons = gGlobalSettings.SwitchableCommons;
inline std::int16_t& gCfgBusTestStatus = gGlobalSettings.BusTestStatus;
inline std::int16_t& gCfgBusTestTolerance = gGlobalSettings.BusTestTolerance;
inline std::int16_t& gCfgRetestOnFail = gGlobalSettings.RetestOnFail;
inline std::int16_t& gCfgFESelection = gGlobalSettings.FESelection;
inline std::int16_t& gCfgShowBoardNotesOnFileOpen = gGlobalSettings.ShowBoardNotesOnFileOpen;
inline std::int16_t& gCfgConfirmBeforeDeletionOfData = gGlobalSettings.ConfirmBeforeDeletionOfData;
inline std::int16_t& gCfgConfirmBeforeSavingDuplicateVendor
    = gGlobalSettings.ConfirmBeforeSavingDuplicateVendor;
inline std::int16_t& gCfgConfirmBeforeSavingOpenCircuits
    = gGlobalSettings.ConfirmBeforeSavingOpenCircuits;
inline std::string& gCfgCompanyName = gGlobalSettings.CompanyName;
inline std::string& gCfgOperatorName = gGlobalSettings.OperatorName;
inline std::string& gCfgBatchNumber = gGlobalSettings.BatchNumber;
inline std::int32_t& gCfgPrintSpecialReport = gGlobalSettings.PrintSpecialReport;
inline std::string& gCfgSoftwareName = gGlobalSettings.SoftwareName;

// Values the reader puts in place before it reads the file.
void applyVideoStartValues(GlobalSettings& s);
// Values the reader puts in place whenever it meets the [Prober] section line.
void applyProberSectionStartValues(GlobalSettings& s);
// The [Testing] defaults that the board reset sets before it reads the file again.
void applyTestingStartValues(GlobalSettings& s);
// The values the settings dialog puts in place when it opens after a failed read.
void applyFactoryValues(GlobalSettings& s);

// The whole text of ktv.ini for `s` (CR LF line ends).
std::string settingsFileText(const GlobalSettings& s);

// Reads the text of ktv.ini into `s`, key by key: what came before a fault stays stored. False
// for a value that does not convert or fit its setting, or a section that runs into the end of
// the text without its closing line.
bool readSettingsText(std::string_view text, GlobalSettings& s);

// Where ktv.ini lives: the station folder.
std::filesystem::path settingsFilePath();

// Called when ktv.ini is missing or cannot be read; the main window shows its settings dialog
// from here. Nothing is called until one is set; an empty function unsets it.
void setSettingsMissingHandler(std::function<void()> handler);

// Fills the settings from ktv.ini and sets gCfgLoaded; on a missing or unreadable file sets
// gCfgLoaded to 0 and calls the missing-settings handler.
void CFG_LoadGlobalSettings();

// Writes the whole of ktv.ini from the settings and sets gCfgLoaded to −1. A failed write keeps
// the old file, tells the operator and returns false.
bool CFG_SaveGlobalSettings();

} // namespace ktv
