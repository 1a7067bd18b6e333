/*
 * Lays out a suite installation in a TempDir. The constructor creates one folder per slot and
 * records each path in paths, in slot order. It then writes PERCORSI.PAT, DEFDATA.DAT, the witness
 * and the work-mode archive from the current values of the public fields. The write methods may be
 * called again after a test changes those fields, and each one rewrites its file whole. A Slot
 * indexes kFolderNames, so the enum and the array must keep the same order.
 */
#include "support/SuiteTree.h"

#include <filesystem>

#include "platform/NativePath.h"

namespace {

// Not AUX for the auxiliary files: on Windows AUX is a device, and no folder
// may bear its name.
const char* const kFolderNames[] = {"PAR", "LAV", "QRY", "USR", "AUS", "PAT"};

}  // namespace

SuiteTree::SuiteTree() {
    for (const char* name : kFolderNames) {
        std::filesystem::create_directory(root_.file(name));
        paths.push_back(root_.file(name));
    }
    writePaths();
    writeDefData();
    writeWitness();
    writeWorkMode();
}

std::string SuiteTree::folder(Slot slot) const {
    return root_.file(kFolderNames[slot]);
}

std::string SuiteTree::file(Slot slot, const std::string& name) const {
    return folder(slot) + NativePath::kSeparator + name;
}

std::string SuiteTree::write(Slot slot, const std::string& name, const std::string& bytes) const {
    return root_.write(std::string(kFolderNames[slot]) + NativePath::kSeparator + name, bytes);
}

std::string SuiteTree::writeInHome(const std::string& name, const std::string& bytes) const {
    return root_.write(name, bytes);
}

void SuiteTree::writePaths() const {
    root_.write("PERCORSI.PAT", pathsFile(paths));
}

void SuiteTree::writeDefData() const {
    write(kUserData, "DEFDATA.DAT", defDataLine(defData));
}

void SuiteTree::writeWitness() const {
    root_.write(std::string("LAV/") + witnessFileName(defData.stationCode, defData.stationNumber),
                witnessRecord(witness));
}

void SuiteTree::writeWorkMode() const {
    // The archive's name follows witness.jobName: after the job name changes, a new file is
    // written and the file under the old name stays.
    write(kParameters, witness.jobName + ".LAV", workModeArchive(workMode));
}

std::string SuiteTree::writeConnectionString(const std::string& text) const {
    return write(kParameters, workMode.names[7] + ".CNS", text);
}

std::string SuiteTree::writeExtractionLogLayout() const {
    return write(kPatterns, "Orvax.TBL", extractionLogLayout());
}

std::string SuiteTree::witnessPath() const {
    return file(kWork, witnessFileName(defData.stationCode, defData.stationNumber));
}

std::string SuiteTree::workModePath() const {
    return file(kParameters, witness.jobName + ".LAV");
}
