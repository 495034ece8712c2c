// The form frmBRCadenceUI ("Select Cadence Inputs"), in which the operator picks the pads file and
// the tracks file of the Cadence pair, and the menu entry that shows it and then reads both files.
#pragma once

#include "cadimport/common/import_context.h"

#include <QDialog>

#include <string>

class QLineEdit;

namespace ktv
{

inline constexpr const char* kMsgPadsFileRequired
    = "Pads file must be specified in order to process.";

// What the form's buttons do, without widgets: the two paths chosen through the import context's
// file dialog and the flag ProcessFiles.
class CadenceInputs
{
public:
    explicit CadenceInputs(ImportContext& context)
        : context_(context)
    {
    }

    const std::string& PadsFilename() const { return pads_; }
    const std::string& TracksFilename() const { return tracks_; }
    bool ProcessFiles() const { return processFiles_; }

    // The pads path: the chosen file, empty after a cancel.
    void browsePadsFile();
    // The tracks path: the chosen file. The dialog offers the name it returned last, and a cancel
    // returns that name.
    void browseTracksFile();
    // True when the form may close to read the files; otherwise the operator has been told that
    // the pads file is missing.
    bool processFiles();
    void cancel() { processFiles_ = false; }

private:
    ImportContext& context_;
    std::string pads_;
    std::string tracks_;
    std::string lastReturned_; // the name the form's file dialog returned last
    bool processFiles_ = false;
};

class CadenceForm : public QDialog
{
    Q_OBJECT
public:
    explicit CadenceForm(ImportContext& context, QWidget* parent = nullptr);

    const std::string& PadsFilename() const { return inputs_.PadsFilename(); }
    const std::string& TracksFilename() const { return inputs_.TracksFilename(); }
    bool ProcessFiles() const { return inputs_.ProcessFiles(); }

private:
    CadenceInputs inputs_;
    QLineEdit* pads_;
    QLineEdit* tracks_;
};

// The menu entry of "IPC-D-356 / Track Files": the form, and when it closed with "Process Files"
// the read of both files. True when the board was replaced.
bool mnuMDI_CadenceIPCD356TrackFiles_Click(ImportContext& context);

// Enters the forms of this library into the reader registry of the "Read CAD Netlist" menu under
// their form names.
void registerNeutralReaderForms();

} // namespace ktv
