// ProductVersion is the version of the ExportOrvax product, the one number
// the build gives both programs and their package (project() in the top
// CMakeLists.txt sets it; nothing else in the sources may repeat it).
// ExportOrvaxBatch --version prints it, the information box shows it:
//
//   std::cout << "ExportOrvaxBatch " << ProductVersion::text() << "\n";
//
// It differs from the revisions the suite's own texts carry (the window
// title's and the information box's), which stay as the suite wrote them.
#pragma once

class ProductVersion {
public:
    // The dotted version, e.g. "1.0.0"; static storage.
    static const char* text();
};
