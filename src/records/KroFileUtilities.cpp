/*
 * Splits paths into drive, directory, file name and extension following Windows rules (with
 * network shares and POSIX roots), composes them back within kMaxPath, lists path components and
 * copies files. splitInto stores the four parts in members, and fullPath, directoryPath and
 * components() then compose from those members, so a split has to come before them. pathText(1)
 * lists the components of the path most recently composed by pathText(0). copyFile checks the
 * paths, then tries the system copy kRetries times, then falls back to a block copy under a
 * staging name. Results are integer codes, and copyResultText gives their Italian messages.
 */
#include "records/KroFileUtilities.h"

#include "core/SuiteText.h"

#include <cstdio>

namespace {

// Bytes moved by each fread and fwrite in copyBlocks.
constexpr std::size_t kBlockSize = 512;

struct PathParts {
    std::string drive;
    std::string directory;
    std::string fileName;
    std::string extension;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Any character followed by ':' counts as a drive, so "x:" qualifies and ":" on its own does not.
bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':';
}

bool isNetworkPath(std::string_view path) {
    return path.starts_with("\\\\");
}

bool isPosixRooted(std::string_view path) {
    return path.starts_with('/');
}

// Position of the nth separator (1-based), or npos.
std::size_t nthSeparator(std::string_view path, int n) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (isSeparator(path[i]) && --n == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

char firstSeparatorIn(std::string_view text) {
    for (char c : text) {
        if (isSeparator(c)) {
            return c;
        }
    }
    return '\0';
}

// The separator a composition adds: the one the texts already use, else a
// backslash after a Windows root, else the native one.
char joiningSeparator(std::string_view root, std::string_view directory) {
    // The root's separator wins over the directory's, so a root "/" with directory "a\b" joins
    // with '/'.
    if (char c = firstSeparatorIn(root); c != '\0') {
        return c;
    }
    if (char c = firstSeparatorIn(directory); c != '\0') {
        return c;
    }
    const bool windowsRoot = hasDriveLetter(root) || isNetworkPath(root);
    return windowsRoot ? '\\' : KroFileUtilities::kNativeSeparator;
}

// The split of the Windows path splitter: drive "C:", directory up to the
// last separator, file name up to the last dot of the last component, the
// extension from that dot.
PathParts splitAsWindows(std::string_view path) {
    // Example: "C:\DIR\file.txt" gives drive "C:", directory "\DIR\", file name "file" and
    // extension ".txt".
    PathParts parts;
    if (hasDriveLetter(path)) {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    // The directory keeps its closing separator, and only the text after that separator is
    // examined for a dot.
    const std::size_t lastSeparator = path.find_last_of("\\/");
    if (lastSeparator != std::string_view::npos) {
        parts.directory = path.substr(0, lastSeparator + 1);
        path.remove_prefix(lastSeparator + 1);
    }
    // With no dot, substr(0, npos) keeps the whole component as the file name. "a.tar.gz" gives
    // "a.tar" and ".gz", while ".profile" gives an empty name and extension ".profile".
    const std::size_t dot = path.find_last_of('.');
    parts.fileName = path.substr(0, dot);
    if (dot != std::string_view::npos) {
        parts.extension = path.substr(dot);
    }
    return parts;
}

// "\\SRV\SHARE\DIR\" becomes the drive "\\SRV\SHARE" and the directory
// "\DIR\"; without a complete server and share prefix nothing moves.
void moveNetworkPrefixToDrive(PathParts& parts) {
    // In "\\SRV\SHARE\DIR\" the separators sit at 0, 1, 5 and 11, so the fourth is at 11. That
    // splits the text into "\\SRV\SHARE" and "\DIR\".
    const std::size_t fourth = nthSeparator(parts.directory, 4);
    if (fourth == std::string::npos) {
        return;
    }
    parts.drive = parts.directory.substr(0, fourth);
    parts.directory.erase(0, fourth);
}

// A null output is skipped. Each part is cut to kMaxPath characters.
void assignCut(std::string* output, const std::string& part) {
    if (output != nullptr) {
        *output = part.substr(0, KroFileUtilities::kMaxPath);
    }
}

// File name without leading separators, then the extension with its dot.
void appendFileName(std::string& out, std::string_view fileName, std::string_view extension) {
    // Stripping leading separators keeps "\name" from doubling the separator the directory already
    // ends with.
    while (!fileName.empty() && isSeparator(fileName.front())) {
        fileName.remove_prefix(1);
    }
    out += fileName;
    if (!extension.empty()) {
        if (extension.front() != '.') {
            out += '.';
        }
        out += extension;
    }
}

// The Windows path composer for a drive letter: "C:", the directory closed
// by a separator, the file name as given, the extension with its dot.
std::string composeWithDriveLetter(std::string_view drive, std::string_view extension,
                                   std::string_view fileName, std::string_view directory) {
    // Only the letter of the drive is used, so "C:\" contributes just "C:". With an empty
    // directory the result is drive-relative, for example "C:f.txt".
    std::string out{drive[0], ':'};
    if (!directory.empty()) {
        out += directory;
        if (!isSeparator(out.back())) {
            out += joiningSeparator(drive, directory);
        }
    }
    out += fileName;
    appendFileName(out, "", extension);
    return out;
}

// The root, the directory between separators, then the file name. A root
// (network share, "/" or a prefix taken from the directory) is always
// followed by a separator; a relative directory stays relative.
std::string composeFromRoot(std::string root, bool rooted, std::string_view directory,
                            char separator, std::string_view extension, std::string_view fileName) {
    // Example: root "\\SRV\SHARE", directory "DIR", separator '\', name "f", extension "txt" gives
    // "\\SRV\SHARE\DIR\f.txt". A root that makePath popped down to empty becomes "/" again here.
    std::string out = std::move(root);
    if (rooted && (out.empty() || !isSeparator(out.back())) &&
        (directory.empty() || !isSeparator(directory.front()))) {
        out += separator;
    }
    out += directory;
    // An empty root with an empty directory adds no separator, leaving just the file name.
    if (!out.empty() && !isSeparator(out.back())) {
        out += separator;
    }
    appendFileName(out, fileName, extension);
    return out;
}

// A composed path longer than kMaxPath is rejected rather than cut.
std::optional<std::string> withinLimit(std::string path) {
    if (path.size() > KroFileUtilities::kMaxPath) {
        return std::nullopt;
    }
    return path;
}

// The loop ends when fread returns 0. ferror then tells a clean end of file from a read error, and
// a short fwrite stops the copy at once.
bool copyBlocks(std::FILE* in, std::FILE* out) {
    char block[kBlockSize];
    std::size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, in)) > 0) {
        if (std::fwrite(block, 1, count, out) != count) {
            return false;
        }
    }
    return std::ferror(in) == 0;
}

}  // namespace

KroFileUtilities::KroFileUtilities(Env* env) : env_(env) {}

// Passing -1 resets the search depth to -1.
KroFileUtilities::~KroFileUtilities() {
    closeSearches(-1);
}

// Every bit gets the same text.
const char* KroFileUtilities::errorText(int) const {
    return "Errore non definito";
}

// Kind 0 composes the stored parts into composedPath_ and returns it, giving an empty text on
// failure. Kind 1 re-splits composedPath_ into the members and lists its components, but returns
// an empty text, as any other kind does.
std::string KroFileUtilities::pathText(int kind) {
    if (kind == 0) {
        fullPath(&composedPath_);
        return composedPath_;
    }
    if (kind == 1) {
        listComponents(composedPath_);
    }
    return std::string();
}

int KroFileUtilities::copyFile(const std::string& source, const std::string& destination,
                               bool failIfExists) {
    // Each check returns its own code before anything is written, so a rejected call leaves the
    // destination untouched.
    if (source.size() > kMaxPath) {
        return kSourceUnreadable;
    }
    if (!env_->fileExists(source)) {
        return kSourceMissing;
    }
    if (destination.empty() || destination.size() > kMaxPath) {
        return kDestinationUnwritable;
    }
    // A copy onto itself would empty the source; the paths' texts cannot
    // tell, the files' identity can.
    if (destination == source || env_->sameFile(source, destination)) {
        return kSameFile;
    }
    if (env_->isDirectory(destination)) {
        return kDestinationIsFolder;
    }
    if (failIfExists && env_->fileExists(destination)) {
        return kCopied;
    }
    if (env_->isReadOnlyFile(destination)) {
        return kDestinationReadOnly;
    }
    // The system copy is tried first, and the block copy runs only when every attempt failed.
    if (copiesBySystem(source, destination, failIfExists)) {
        return kCopied;
    }
    return copyByHand(source, destination);
}

// An attempt counts only when the system reports success: an older
// destination left in place by a failed copy is not the source's copy.
bool KroFileUtilities::copiesBySystem(const std::string& source, const std::string& destination,
                                      bool failIfExists) {
    // Each of the kRetries attempts repeats the full copy. The loop stops at the first attempt
    // whose copy succeeds and whose destination exists.
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        if (env_->copyFile(source, destination, failIfExists) && env_->fileExists(destination)) {
            return true;
        }
    }
    return false;
}

// Made under a name of its own and renamed when complete: a copy that fails
// removes only what it wrote itself.
int KroFileUtilities::copyByHand(const std::string& source, const std::string& destination) {
    const int64_t size = env_->fileSize(source);
    if (size < 0) {
        return kSourceUnreadable;
    }
    std::FILE* in = env_->openStream(source, "rb");
    if (in == nullptr) {
        return kSourceUnreadable;
    }
    // The staging file sits next to the destination, so the final renameFile only replaces the
    // destination once the staged copy is complete.
    const std::string staging = destination + ".copy";
    std::FILE* out = env_->openStream(staging, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return kDestinationUnwritable;
    }
    bool copied = copyBlocks(in, out);
    // fclose comes first in the expression, so the output stream is closed even when copyBlocks
    // failed. A failing close also counts as a failed copy, because buffered data may not have
    // been written.
    copied = std::fclose(out) == 0 && copied;
    std::fclose(in);
    // A short copy must not pass for the file it stands for.
    if (!copied || env_->fileSize(staging) != size || !env_->renameFile(staging, destination)) {
        env_->deleteFile(staging);
        return kCopyFailed;
    }
    return kCopied;
}

// An empty folder gives the name alone. "dir" with "f" gives "dir" plus kNativeSeparator plus "f",
// and "dir/" is used as it is.
std::string KroFileUtilities::inFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !isSeparator(path.back())) {
        path += kNativeSeparator;
    }
    return path + std::string(name);
}

const char* KroFileUtilities::copyResultText(int code) {
    switch (code) {
        case kNothingToCopy:
            return "Nessun file da copiare";
        case kCopied:
            return "Copia avvenuta regolarmente";
        case kSourceMissing:
            return "File sorgente non trovato durante la copia";
        case kSourceUnreadable:
            return "Impossibile aprire il file sorgente durante la copia";
        case kDiskFull:
        // A destination that cannot be opened or is unusable reports the same disk-full text as
        // kDiskFull.
        case kDestinationUnwritable:
            return "Hai esaurito lo spazio sul disco fisso";
        case kCopyFailed:
            return "Errore durante la copia";
        case kNoDestinationFolder:
            return "La cartella di destinazione manca e/o non e' stato possibile crearla";
        case kOverwriteRefused:
            return "Sovrascrittura di file nella cartella di destinazione non ammessa";
        case kSameFile:
            return "La seconda cartella di scarico è la cartella del lavoro stessa: il file è già "
                   "lì";
        case kDestinationIsFolder:
            return "Nella seconda cartella di scarico c'è una cartella con il nome del file";
        case kDestinationReadOnly:
            return "Nella seconda cartella di scarico il file è di sola lettura: non è stato "
                   "sostituito";
        default:
            return "Errore non definito";
    }
}

void KroFileUtilities::splitPath(std::string_view path, std::string* drive, std::string* extension,
                                 std::string* fileName, std::string* directory) {
    PathParts parts = splitAsWindows(path);
    if (isNetworkPath(path)) {
        moveNetworkPrefixToDrive(parts);
    }
    // A one-character directory such as "\" in "C:\Temp" or "/" in "/tmp" is checked on disk. If
    // the whole path is a folder, the last component joins the directory, so "C:\Temp" gives
    // directory "\Temp" and no file name. Deeper paths like "/a/b" keep "b" as the file name.
    if (parts.directory.size() == 1 && isDirectory(path)) {
        parts.directory += parts.fileName + parts.extension;
        parts.fileName.clear();
        parts.extension.clear();
    }
    assignCut(drive, parts.drive);
    assignCut(extension, parts.extension);
    assignCut(fileName, parts.fileName);
    assignCut(directory, parts.directory);
}

void KroFileUtilities::splitInto(std::string_view path) {
    splitPath(path, &drive_, &extension_, &fileName_, &directory_);
}

std::optional<std::string> KroFileUtilities::makePath(std::string_view drive,
                                                      std::string_view extension,
                                                      std::string_view fileName,
                                                      std::string_view directory) {
    // A drive with a letter takes the drive-letter composer, and its root rules below do not
    // apply.
    if (hasDriveLetter(drive)) {
        return withinLimit(composeWithDriveLetter(drive, extension, fileName, directory));
    }
    std::string root;
    bool rooted = false;
    char separator = '\0';
    // A non-empty drive must be a network share or begin with '/'. Anything else gives no path.
    if (!drive.empty()) {
        if (!isNetworkPath(drive) && !isPosixRooted(drive)) {
            return std::nullopt;
        }
        separator = joiningSeparator(drive, directory);
        root = drive;
        // "/" pops down to an empty root, and composeFromRoot adds the separator back because
        // rooted is set.
        if (isSeparator(root.back())) {
            root.pop_back();  // the separator comes back when the directory joins
        }
        rooted = true;
    } else if (const int length = rootLength(directory); length > 0) {
        separator = joiningSeparator(directory.substr(0, length), directory.substr(length));
        root = directory.substr(0, length);
        directory.remove_prefix(length);
        rooted = true;
    } else {
        separator = joiningSeparator("", directory);
    }
    return withinLimit(
        composeFromRoot(std::move(root), rooted, directory, separator, extension, fileName));
}

int KroFileUtilities::fullPath(std::string* output) {
    const std::optional<std::string> path = makePath(drive_, extension_, fileName_, directory_);
    // An empty composition counts as a failure as well: output becomes empty and the result is -1.
    const bool composed = path.has_value() && !path->empty();
    if (output != nullptr) {
        *output = composed ? *path : std::string();
    }
    return composed ? 0 : -1;
}

const std::string& KroFileUtilities::directoryPath() {
    // Composes only the drive and directory. When composition fails the result is an empty text.
    directoryPath_ = makePath(drive_, "", "", directory_).value_or(std::string());
    return directoryPath_;
}

int KroFileUtilities::listComponents(std::string_view path) {
    const std::string text(path);  // splitInto may replace what path points into
    splitInto(text);
    return components(text);
}

int KroFileUtilities::components() {
    return components(drive_ + directory_);
}

int KroFileUtilities::components(std::string_view path) {
    components_.clear();
    const bool network = isNetworkPath(path);
    // On a path rooted by a separator, the separator becomes its own first component, so
    // "/usr/lib" gives "/", "usr" and "lib".
    if (!network && !hasDriveLetter(path) && !path.empty() && isSeparator(path.front())) {
        components_.emplace_back(1, path.front());
    }
    bool first = components_.empty();
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) {
            ++end;
        }
        if (end > start) {
            const std::string_view item = path.substr(start, end - start);
            // The first component keeps its blanks, and a network share gets back its "\\", so
            // "\\SRV\SHARE\DIR" gives "\\SRV", "SHARE" and "DIR".
            if (first) {
                components_.push_back(network ? "\\\\" + std::string(item) : std::string(item));
                first = false;
            } else {
                // Later components lose their trailing blanks. Empty runs between doubled
                // separators are skipped by the end > start test.
                components_.push_back(suitetext::withoutTrailingBlanks(item));
            }
        }
        // start can pass the size by one after the last component, which ends the loop.
        start = end + 1;
    }
    return static_cast<int>(components_.size());
}

int KroFileUtilities::rootLength(std::string_view path) {
    // Returns 1 for "/", 2 after a drive letter, and up to the fourth separator for a share
    // ("\\SRV\SHARE\DIR" gives 11, "\\SRV" gives its full length of 5). Other paths give -1.
    if (isPosixRooted(path)) {
        return 1;
    }
    if (path.size() <= 1) {
        return -1;
    }
    if (path[1] == ':') {
        return 2;
    }
    if (!isNetworkPath(path)) {
        return -1;
    }
    const std::size_t fourth = nthSeparator(path, 4);
    return static_cast<int>(fourth == std::string_view::npos ? path.size() : fourth);
}

bool KroFileUtilities::isDirectory(std::string_view path) {
    if (path.size() > kMaxPath) {
        return false;
    }
    // Trailing separators are trimmed but one character always stays, so "/" is still checked as
    // the root.
    while (path.size() > 1 && isSeparator(path.back())) {
        path.remove_suffix(1);
    }
    return !path.empty() && env_->isDirectory(std::string(path));
}

// Passing -1, or a depth already at zero or below, resets the depth to -1. Otherwise one level is
// dropped.
void KroFileUtilities::closeSearches(int which) {
    if (which == -1 || searchDepth_ <= 0) {
        searchDepth_ = -1;
        return;
    }
    --searchDepth_;
}
