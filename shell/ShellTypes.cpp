/*
 * Builds two texts from one table of document types, a desktop entry and a shared MIME package,
 * and writes them below the user's data folder. RegisterShellFileTypes drives it: it generates
 * both texts, compares each with the file on disk and starts the MIME database tool only when the
 * package file was written. Because both texts walk the same table, a type added there reaches the
 * entry's MimeType list and the package's patterns together.
 */
#include "shell/ShellTypes.h"

#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

const std::vector<SHELL_FILE_TYPE>& ShellFileTypes() {
    static const std::vector<SHELL_FILE_TYPE> types = {
        {"ich", "application/x-palvenor-chart", "KESTRO Chart"},
        {"isr", "application/x-palvenor-report", "KESTRO IReport"},
        {"gpi", "application/x-palvenor-group", "KESTRO Group"},
        {"cmp", "application/x-palvenor-composite", "Composite Chart"},
        {"icp", "application/x-palvenor-comparison", "Comparison Chart"},
        {"cdt", "application/x-palvenor-datatable", "Chart Data Table"},
        {"lst", "application/x-palvenor-list", "KESTRO List"},
    };
    return types;
}

std::string DesktopEntryText(const std::string& program) {
    std::string mime;
    for (const SHELL_FILE_TYPE& t : ShellFileTypes())
        mime += std::string(t.mimeType) + ";";
    // A program path with blanks is quoted as the desktop entry rules ask.
    std::string exec = program;
    // A path such as /opt/my app/palvenor goes out in double quotes; one without any of these
    // characters goes out bare.
    if (exec.find_first_of(" \t\"\\$`%") != std::string::npos) {
        std::string quoted = "\"";
        // A dollar sign ends up in the file behind two backslashes: reading the string value
        // leaves one, and the quoting rule then takes that pair as a plain dollar. A percent sign
        // is doubled because a single one starts a field code such as %f.
        for (char c : exec) {
            // The quoting rule's backslash, itself escaped as a string value.
            if (c == '\\')
                quoted += "\\\\\\\\";
            else if (c == '"' || c == '`' || c == '$')
                quoted += std::string("\\\\") + c;
            else if (c == '%')
                quoted += "%%";
            else
                quoted += c;
        }
        exec = quoted + "\"";
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Palvenor\n"
           "GenericName=Technical Analysis\n"
           "Comment=Charts, stock lists, filters and live quotes of stocks, indices and ETFs\n"
           "Exec=" + exec + " %f\n"
           "Terminal=false\n"
           "Categories=Office;Finance;\n"
           "MimeType=" + mime + "\n";
}

std::string MimePackageText() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The values enter the XML unescaped, so a table entry must not hold characters such as & or
    // <.
    for (const SHELL_FILE_TYPE& t : ShellFileTypes()) {
        xml += std::string("  <mime-type type=\"") + t.mimeType + "\">\n";
        xml += std::string("    <comment>") + t.description + "</comment>\n";
        xml += std::string("    <glob pattern=\"*.") + t.extension + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

namespace {

// Writes `text` to `path` unless the file already holds it. True when written.
bool WriteWhenChanged(const std::string& path, const std::string& text, std::string* error) {
    std::string current;
    // A file that cannot be read counts as changed and is written. False means either up to date
    // or failed, and only the error text tells the two apart.
    if (pv::ReadFileBounded(path, current, 1 << 20) && current == text)
        return false;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && !pv::MakeDirs(path.substr(0, slash), 0755)) {
        // Only an empty error is filled, so when both files fail the caller keeps the first
        // reason.
        if (error && error->empty())
            *error = "cannot make the folder of " + path;
        return false;
    }
    std::string why;
    if (!pv::SaveFileAtomic(path, text, &why, 0644)) {
        if (error && error->empty())
            *error = why;
        return false;
    }
    return true;
}

// Runs the program with its arguments without a shell and without waiting
// for it (a thread reaps it). False when it could not be started.
bool RunInBackground(const std::vector<std::string>& argv) {
    // posix_spawnp takes mutable pointers and a closing null. The pointers borrow from argv, which
    // outlives the call and must hold at least the program name.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // Without waitpid the finished child would stay a zombie for as long as this program runs. The
    // lambda copies pid because the detached thread can outlive this call.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

SHELL_REGISTRATION RegisterShellFileTypes(const std::string& dataHome, const std::string& program, bool runTools) {
    SHELL_REGISTRATION r;
    // A relative folder would put the files below whatever the current folder happens to be.
    if (dataHome.empty() || dataHome[0] != '/') {
        r.error = "no data folder";
        return r;
    }
    r.desktopEntryWritten =
        WriteWhenChanged(pv::JoinPath(dataHome, "applications/palvenor.desktop"), DesktopEntryText(program), &r.error);
    r.mimePackageWritten =
        WriteWhenChanged(pv::JoinPath(dataHome, "mime/packages/palvenor.xml"), MimePackageText(), &r.error);
    // A start that finds the package unchanged spawns nothing. A tool that cannot be started is
    // not reported in r.error.
    if (r.mimePackageWritten && runTools)
        RunInBackground({"update-mime-database", pv::JoinPath(dataHome, "mime")});
    return r;
}
