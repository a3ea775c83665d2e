// The editor on the Linux desktop: at every start the two file types (tables
// ".orv", bases ".bdt") are registered for the running program in the user's
// data folder, as shared-mime-info types with a desktop entry that opens
// them, their icons in the hicolor theme and the user's default application
// for both; whenever that had to be (re)written, a launcher is put on the
// user's desktop. The guide command opens the user guide beside the program
// in the desktop's browser.
//
// Plain C++: everything the system is asked goes through SystemShell, so the
// tests decide the environment, the program path and the helper programs.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "platform/system_shell.h"

namespace velk::shell {

inline constexpr const char* kTableMimeType = "application/x-velk-table";
inline constexpr const char* kBaseMimeType = "application/x-velk-base";
inline constexpr const char* kDesktopEntryName = "velk.desktop";
inline constexpr const char* kMimePackageName = "velk.xml";
inline constexpr const char* kProgramIconName = "velk";
// The user guide, below the program's folder.
inline constexpr const char* kGuideFile = "Описание/start.htm";

// A failure of the registration or of the launcher; its text is shown by the
// general error report.
class DesktopError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the registration writes, from the environment: $XDG_DATA_HOME
// (default ~/.local/share) and $XDG_CONFIG_HOME (default ~/.config). A
// variable that is not an absolute path counts as unset; a folder that cannot
// be known (no HOME) is empty.
struct DesktopFolders {
  std::string DataHome;
  std::string ConfigHome;

  std::string DesktopEntry() const;  // DataHome/applications/velk.desktop
  std::string MimePackage() const;   // DataHome/mime/packages/velk.xml
  std::string MimeApps() const;      // ConfigHome/mimeapps.list
  std::string UserDirs() const;      // ConfigHome/user-dirs.dirs
  // DataHome/icons/hicolor/scalable/<context>/<name>.svg
  std::string Icon(const std::string& context, const std::string& name) const;
};
DesktopFolders FindDesktopFolders(platform::SystemShell& sys);

// The Exec value that starts `exe` on one file: the path in double quotes,
// then %f. Throws DesktopError when the path cannot stand in a desktop entry
// (a control character, or bytes that are not UTF-8).
std::string ExecValue(const std::string& exe);
// The desktop entry that starts `exe` in its own folder; with `withTypes` it
// also names the two types as those it opens.
std::string DesktopEntryText(const std::string& exe, bool withTypes);
// The shared-mime-info package of the two types.
std::string MimePackageText();
// The text of a mimeapps.list with this program's desktop entry as the
// default application of both types; every other line is kept as it was.
std::string WithDefaultApplications(const std::string& mimeapps);

// Registers the types for `exe` unless the desktop entry already starts
// exactly this program; then refreshes the desktop's caches and makes the
// launcher. True when the entries were (re)written. Throws DesktopError when
// an entry cannot be written or the launcher fails as CreateDesktopShortcut
// says; the entries written before stay. Nothing is written through a link:
// a file or a folder below the XDG folders that is a symbolic link is
// reported and left as it is, and so is a mimeapps.list that cannot be read
// (the user's other associations would be lost).
bool RegisterFileTypes(platform::SystemShell& sys, const std::string& exe);

// Puts a launcher of `exe` on the user's desktop, named after the program
// with the extension ".desktop", executable and, where the desktop keeps such
// a mark, trusted. Throws DesktopError when the launcher's text cannot be
// made or the desktop folder cannot be looked up (GetShellFolder), and when a
// symbolic link stands where the launcher goes (it is left as it is); a
// launcher that cannot be saved there otherwise is left out without a word.
void CreateDesktopShortcut(platform::SystemShell& sys, const std::string& exe);

// The user folder `name` ("Desktop") from the XDG user-dirs lookup
// (`xdg-user-dir DESKTOP`; without that program, ~/Desktop). Throws
// "Folder key \"<user-dirs.dirs>\" not found" when the lookup cannot be made,
// "\"<name>\" item not found in registry" when it gives no folder.
std::string GetShellFolder(platform::SystemShell& sys, const std::string& name);

// The start-up's first step: the registration for the running program. Its
// errors go to the general error report and the start goes on.
void RegisterAtStart(platform::Platform& p);

// The guide file of the program at `exe`: <exe's folder>/Описание/start.htm.
std::string GuidePathFor(const std::string& exe);
// The guide command: hands the guide file to the desktop's opener; nothing is
// reported when it cannot be opened.
void OpenUserGuide(platform::Platform& p);

}  // namespace velk::shell
