#include "shell/desktop_integration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/file_io.h"
#include "files/unique_fd.h"

namespace velk::shell {

namespace fs = std::filesystem;

namespace {

// The pictures of the program and of the two types, drawn for the desktop's
// scalable icons.
const char* const kProgramIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="3.5" y="3.5" width="41" height="41" rx="3" fill="#ffffff" stroke="#282828" stroke-width="2"/>
  <rect x="4.5" y="4.5" width="39" height="8" fill="#c8d2e6"/>
  <rect x="4.5" y="12.5" width="11" height="31" fill="#c8d2e6" opacity="0.6"/>
  <g stroke="#282828" stroke-width="1.5">
    <line x1="4" y1="12.5" x2="44" y2="12.5"/>
    <line x1="15.5" y1="12.5" x2="15.5" y2="44"/>
    <line x1="30" y1="4" x2="30" y2="44"/>
    <line x1="15.5" y1="20.5" x2="44" y2="20.5"/>
    <line x1="15.5" y1="28.5" x2="44" y2="28.5"/>
    <line x1="4" y1="36.5" x2="44" y2="36.5"/>
  </g>
  <g stroke="#2860b4" stroke-width="2" fill="none">
    <polyline points="8,17 8,24 12,24"/>
    <polyline points="8,24 8,32 12,32"/>
  </g>
</svg>
)";

const char* const kTableIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <path d="M9.5 3.5 H30.5 L40.5 13.5 V44.5 H9.5 Z" fill="#ffffff" stroke="#282828" stroke-width="2"/>
  <path d="M30.5 3.5 V13.5 H40.5" fill="#e6e6e6" stroke="#282828" stroke-width="2"/>
  <rect x="13.5" y="18.5" width="23" height="22" fill="#ffffff" stroke="#282828" stroke-width="1.5"/>
  <rect x="14.25" y="19.25" width="21.5" height="4.5" fill="#c8d2e6"/>
  <g stroke="#282828" stroke-width="1.2">
    <line x1="13.5" y1="24" x2="36.5" y2="24"/>
    <line x1="13.5" y1="29.5" x2="36.5" y2="29.5"/>
    <line x1="13.5" y1="35" x2="36.5" y2="35"/>
    <line x1="21" y1="18.5" x2="21" y2="40.5"/>
    <line x1="28.5" y1="18.5" x2="28.5" y2="40.5"/>
  </g>
</svg>
)";

const char* const kBaseIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <path d="M9.5 3.5 H30.5 L40.5 13.5 V44.5 H9.5 Z" fill="#ffffff" stroke="#282828" stroke-width="2"/>
  <path d="M30.5 3.5 V13.5 H40.5" fill="#e6e6e6" stroke="#282828" stroke-width="2"/>
  <path d="M14.5 21 V37 A10.5 3.5 0 0 0 35.5 37 V21" fill="#d2dcf0" stroke="#282828" stroke-width="1.5"/>
  <ellipse cx="25" cy="21" rx="10.5" ry="3.5" fill="#e6ecf8" stroke="#282828" stroke-width="1.5"/>
  <path d="M14.5 29 A10.5 3.5 0 0 0 35.5 29" fill="none" stroke="#282828" stroke-width="1.2"/>
</svg>
)";

std::string IconNameOf(const char* mimeType) {
  std::string n = mimeType;
  for (char& c : n)
    if (c == '/') c = '-';
  return n;
}

// An absolute path from the environment, or empty.
std::string AbsoluteEnv(platform::SystemShell& sys, const char* name) {
  const std::optional<std::string> v = sys.Env(name);
  return v && !v->empty() && (*v)[0] == '/' ? *v : std::string();
}

bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes after this one; 9 for a byte no
    // sequence may start with.
    const std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
    if (n == 9 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// The path as a desktop entry may hold it; throws when it cannot.
void CheckEntryPath(const std::string& exe) {
  for (const char c : exe)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw DesktopError("The program path \"" + exe + "\" holds a control character: a desktop entry cannot name it");
  if (!IsUtf8(exe)) throw DesktopError("The program path \"" + exe + "\" is not UTF-8: a desktop entry cannot name it");
}

// A value of the string type: the backslash is the escape character.
std::string EscapeString(const std::string& v) {
  std::string out;
  for (const char c : v) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

void MakeFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw DesktopError("Cannot create the folder \"" + dir + "\": " + ec.message());
}

std::string LeftAsLink(const std::string& path) { return "\"" + path + "\" is a symbolic link: it is left as it is"; }

// Opens the folder `path`, to work in (no read permission needed).
int OpenFolder(const std::string& path, int at = AT_FDCWD, int flags = 0) {
  return ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
}

// Refuses a link at `name` in the folder: it is left as it is.
void RefuseLink(int dirFd, const std::string& name, const std::string& path) {
  struct stat st;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    throw DesktopError(LeftAsLink(path));
}

// The folder of `path`, a path below the XDG folder `base`, opened; the folders
// between them are made where missing. The base itself may be a link (a home
// kept elsewhere); no folder below it is reached through one.
int OpenFolderBelow(const std::string& base, const std::string& path) {
  MakeFolder(base);
  Fd dir(OpenFolder(base));
  if (dir.get() < 0) throw DesktopError("Cannot create the folder \"" + base + "\": " + std::strerror(errno));
  std::string reached = base;
  // The folders between the base and the file's name.
  std::vector<std::string> below;
  for (std::size_t from = base.size(); from < path.size();) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) break;  // the rest is the file's name
    if (end > from) below.push_back(path.substr(from, end - from));
    from = end + 1;
  }
  for (const std::string& name : below) {
    reached += "/" + name;
    if (name == "." || name == "..")
      throw DesktopError("Cannot create the folder \"" + reached + "\": " + std::strerror(EINVAL));
    if (::mkdirat(dir.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
      throw DesktopError("Cannot create the folder \"" + reached + "\": " + std::strerror(errno));
    const int next = OpenFolder(name, dir.get(), O_NOFOLLOW);
    if (next < 0) {
      const int err = errno;
      RefuseLink(dir.get(), name, reached);
      throw DesktopError("Cannot create the folder \"" + reached + "\": " + std::strerror(err));
    }
    dir.Reset(next);
  }
  const int fd = ::dup(dir.get());
  if (fd < 0) throw DesktopError("Cannot create the folder \"" + reached + "\": " + std::strerror(errno));
  return fd;
}

// Writes one of the registration's files, `path` below the XDG folder `base`,
// never through a link.
void WriteEntry(const std::string& base, const std::string& path, const std::string& text) {
  Fd dir(OpenFolderBelow(base, path));
  const std::string name = fs::path(path).filename().string();
  RefuseLink(dir.get(), name, path);
  std::string error;
  if (!ReplaceFileContentsAt(dir.get(), name, path, text, error, {.followLinks = false}))
    throw DesktopError(error);
}

// Runs a helper when the system has it; its result does not matter.
void RunIfPresent(platform::SystemShell& sys, const std::string& tool, std::vector<std::string> args) {
  const std::string path = sys.FindTool(tool);
  if (path.empty()) return;
  args.insert(args.begin(), path);
  sys.Run(args, nullptr);
}

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The Exec value of the [Desktop Entry] group of an entry's text; nullopt
// when it has none.
std::optional<std::string> ExecOf(const std::string& entry) {
  bool inGroup = false;
  std::size_t from = 0;
  while (from < entry.size()) {
    std::size_t end = entry.find('\n', from);
    if (end == std::string::npos) end = entry.size();
    const std::string line = entry.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line[0] == '[') {
      inGroup = Trim(line) == "[Desktop Entry]";
    } else if (inGroup) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos && Trim(line.substr(0, eq)) == "Exec") return Trim(line.substr(eq + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string DesktopFolders::DesktopEntry() const { return DataHome + "/applications/" + kDesktopEntryName; }
std::string DesktopFolders::MimePackage() const { return DataHome + "/mime/packages/" + kMimePackageName; }
std::string DesktopFolders::MimeApps() const { return ConfigHome + "/mimeapps.list"; }
std::string DesktopFolders::UserDirs() const { return ConfigHome + "/user-dirs.dirs"; }
std::string DesktopFolders::Icon(const std::string& context, const std::string& name) const {
  return DataHome + "/icons/hicolor/scalable/" + context + "/" + name + ".svg";
}

DesktopFolders FindDesktopFolders(platform::SystemShell& sys) {
  const std::string home = AbsoluteEnv(sys, "HOME");
  DesktopFolders f;
  f.DataHome = AbsoluteEnv(sys, "XDG_DATA_HOME");
  if (f.DataHome.empty() && !home.empty()) f.DataHome = home + "/.local/share";
  f.ConfigHome = AbsoluteEnv(sys, "XDG_CONFIG_HOME");
  if (f.ConfigHome.empty() && !home.empty()) f.ConfigHome = home + "/.config";
  return f;
}

std::string ExecValue(const std::string& exe) {
  CheckEntryPath(exe);
  // Quoted as an argument: inside the quotes '"', '`', '$' and '\' take a
  // backslash; a literal '%' is "%%" everywhere in Exec.
  std::string quoted = "\"";
  for (const char c : exe) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EscapeString(quoted) + " %f";
}

std::string DesktopEntryText(const std::string& exe, bool withTypes) {
  const std::string exec = ExecValue(exe);
  std::string t;
  t += "[Desktop Entry]\n";
  t += "Type=Application\n";
  t += "Version=1.4\n";
  t += "Name=VELK\n";
  t += "GenericName=Редактор таблиц и баз\n";
  t += "Comment=Иерархические таблицы и небольшие базы данных\n";
  t += "Exec=" + exec + "\n";
  t += "TryExec=" + EscapeString(exe) + "\n";
  // The program's folder holds VelkSys.cfg, which the editor reads from its
  // current folder.
  t += "Path=" + EscapeString(FolderOf(exe)) + "\n";
  t += "Icon=" + std::string(kProgramIconName) + "\n";
  t += "Terminal=false\n";
  t += "Categories=Office;Spreadsheet;\n";
  if (withTypes) t += "MimeType=" + std::string(kTableMimeType) + ";" + kBaseMimeType + ";\n";
  return t;
}

std::string MimePackageText() {
  auto type = [](const char* name, const char* en, const char* ru, const char* glob) {
    return std::string("  <mime-type type=\"") + name + "\">\n" + "    <comment>" + en + "</comment>\n" +
           "    <comment xml:lang=\"ru\">" + ru + "</comment>\n" + "    <icon name=\"" + IconNameOf(name) +
           "\"/>\n" + "    <glob pattern=\"" + glob + "\"/>\n" + "  </mime-type>\n";
  };
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
         type(kTableMimeType, "VELK table", "Таблица VELK", "*.orv") +
         type(kBaseMimeType, "VELK base", "База VELK", "*.bdt") + "</mime-info>\n";
}

std::string WithDefaultApplications(const std::string& mimeapps) {
  const std::string group = "[Default Applications]";
  const std::vector<std::string> ours = {kTableMimeType, kBaseMimeType};
  auto keyOf = [](const std::string& line) {
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
  };
  auto ourLine = [](const std::string& type) { return type + "=" + kDesktopEntryName + ";"; };

  std::vector<std::string> lines;
  for (std::size_t from = 0; from < mimeapps.size();) {
    std::size_t end = mimeapps.find('\n', from);
    if (end == std::string::npos) end = mimeapps.size();
    lines.push_back(mimeapps.substr(from, end - from));
    from = end + 1;
  }

  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < lines.size() && Trim(lines[i]) != group) out.push_back(lines[i++]);
  if (i == lines.size()) {
    // No such group yet: it comes at the end.
    if (!out.empty() && !Trim(out.back()).empty()) out.push_back("");
    out.push_back(group);
    for (const std::string& t : ours) out.push_back(ourLine(t));
  } else {
    // The first such group: our keys get our entry (a repeated key of ours
    // goes), every other line stays; keys it lacks follow its last line that
    // is not blank.
    out.push_back(lines[i++]);
    std::vector<std::string> body;
    std::vector<bool> set(ours.size(), false);
    for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '['); ++i) {
      std::size_t k = 0;
      while (k < ours.size() && keyOf(lines[i]) != ours[k]) ++k;
      if (k == ours.size()) {
        body.push_back(lines[i]);
      } else if (!set[k]) {
        body.push_back(ourLine(ours[k]));
        set[k] = true;
      }
    }
    std::size_t blanks = body.size();
    while (blanks > 0 && Trim(body[blanks - 1]).empty()) --blanks;
    out.insert(out.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(blanks));
    for (std::size_t k = 0; k < ours.size(); ++k)
      if (!set[k]) out.push_back(ourLine(ours[k]));
    out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(blanks), body.end());
    while (i < lines.size()) out.push_back(lines[i++]);
  }
  std::string text;
  for (const std::string& l : out) text += l + "\n";
  return text;
}

bool RegisterFileTypes(platform::SystemShell& sys, const std::string& exe) {
  const DesktopFolders f = FindDesktopFolders(sys);
  if (f.DataHome.empty()) return false;  // no user folders: nothing to register in

  // Registered already for this program path: nothing is touched.
  const std::string exec = ExecValue(exe);
  std::string old, error;
  if (ReadWholeFile(f.DesktopEntry(), old, error) && ExecOf(old) == exec) return false;

  WriteEntry(f.DataHome, f.Icon("apps", kProgramIconName), kProgramIcon);
  WriteEntry(f.DataHome, f.Icon("mimetypes", IconNameOf(kTableMimeType)), kTableIcon);
  WriteEntry(f.DataHome, f.Icon("mimetypes", IconNameOf(kBaseMimeType)), kBaseIcon);
  WriteEntry(f.DataHome, f.MimePackage(), MimePackageText());
  if (!f.ConfigHome.empty()) {
    // The user's other associations are in it: a list that is there but
    // cannot be read (or is no file) is not replaced.
    const std::string list = f.MimeApps();
    std::string apps;
    struct stat st;
    if (::lstat(list.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) throw DesktopError(LeftAsLink(list));
      if (!ReadWholeFile(list, apps, error))
        throw DesktopError("Cannot read \"" + list + "\"" + error.substr(std::min(error.size(), list.size())) +
                           "; it is left as it is");
    } else if (errno != ENOENT) {
      throw DesktopError("Cannot read \"" + list + "\": " + std::strerror(errno) + "; it is left as it is");
    }
    WriteEntry(f.ConfigHome, list, WithDefaultApplications(apps));
  }
  // The desktop entry comes last: it is what tells a later start that the
  // registration is complete.
  WriteEntry(f.DataHome, f.DesktopEntry(), DesktopEntryText(exe, true));

  RunIfPresent(sys, "update-mime-database", {f.DataHome + "/mime"});
  RunIfPresent(sys, "update-desktop-database", {f.DataHome + "/applications"});

  CreateDesktopShortcut(sys, exe);
  return true;
}

std::string GetShellFolder(platform::SystemShell& sys, const std::string& name) {
  const DesktopFolders f = FindDesktopFolders(sys);
  const std::string key = f.ConfigHome.empty() ? std::string("~/.config/user-dirs.dirs") : f.UserDirs();
  const std::string notFound = "\"" + name + "\" item not found in registry";
  const std::string home = AbsoluteEnv(sys, "HOME");
  if (home.empty()) throw DesktopError("Folder key \"" + key + "\" not found");

  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string tool = sys.FindTool("xdg-user-dir");
  std::string folder;
  if (tool.empty()) {
    if (upper != "DESKTOP") throw DesktopError(notFound);
    folder = home + "/Desktop";
  } else {
    std::string out;
    if (sys.Run({tool, upper}, &out) != 0) throw DesktopError("Folder key \"" + key + "\" not found");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    folder = out;
  }
  if (folder.empty() || folder[0] != '/') throw DesktopError(notFound);
  return folder;
}

void CreateDesktopShortcut(platform::SystemShell& sys, const std::string& exe) {
  const std::string text = DesktopEntryText(exe, false);
  const std::string folder = GetShellFolder(sys, "Desktop");
  // The desktop folder may be reached through a link; the launcher in it is
  // never written through one.
  Fd dir(OpenFolder(folder));
  if (dir.get() < 0) return;
  const std::string name = fs::path(exe).stem().string() + ".desktop";
  const std::string launcher = folder + "/" + name;
  RefuseLink(dir.get(), name, launcher);
  // Executable where it is readable, so that the desktop starts it.
  std::string error;
  if (!ReplaceFileContentsAt(dir.get(), name, launcher, text, error, {.followLinks = false, .executable = true}))
    return;
  // Desktops that keep a trust mark in the file's metadata.
  RunIfPresent(sys, "gio", {"set", "-t", "string", launcher, "metadata::trusted", "true"});
}

void RegisterAtStart(platform::Platform& p) {
  platform::SystemShell& sys = p.System();
  const std::string exe = sys.ProgramPath();
  if (exe.empty()) return;
  try {
    RegisterFileTypes(sys, exe);
  } catch (const std::exception& e) {
    p.Messages().ReportError(e.what());
  }
}

std::string GuidePathFor(const std::string& exe) { return FolderOf(exe) + "/" + kGuideFile; }

void OpenUserGuide(platform::Platform& p) {
  platform::SystemShell& sys = p.System();
  const std::string exe = sys.ProgramPath();
  if (exe.empty()) return;
  sys.OpenDocument(GuidePathFor(exe));
}

}  // namespace velk::shell
