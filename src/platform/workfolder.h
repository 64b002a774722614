// workfolder.h — the program's working folders inside its data folder, where
// it stages, unpacks or writes files without the user choosing the place.
// What the program writes or removes there stays there: a working folder is
// used only when it is a real folder of the user who runs the program (never
// a link, a file in its place or another user's folder), and each run works
// in a folder of its own inside it, made for it alone and removed whole when
// it ends, so that nothing the user or an older version put in the working
// folder is ever replaced or removed.
//
//     WorkFolder trabajo(appfolder::file("Trabajo"), WorkFolder::AnyCase);  // throws WorkFolderError
//     RunFolder corrida(trabajo, "recepcion");       // ".recepcion-Xy12Ab34", owner-only
//     ZipArchive::extract(zip, corrida.path(), ...);  // through the opened folder
//     ...                                             // the destructor removes it
//
//     RunFolder::sweep(trabajo, {"recepcion"});       // at start-up: what killed runs left
//
// Everything is done relative to the opened folders (openat, mkdirat,
// unlinkat), and path() names a run folder through the process's descriptor
// ("/proc/self/fd/<n>"), so that a link swapped in for a folder's name after
// it was opened is never followed. Messages name the folders as the user
// knows them (shownPath), never by those descriptor paths.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class WorkFolderError : public std::runtime_error {
public:
    enum class Kind {
        Link,          // the folder's name is a link
        NotFolder,     // a file (or anything but a folder) bears its name
        OtherUser,     // the folder belongs to another user
        Failed,        // it cannot be made, opened or read (the system's reason)
    };
    WorkFolderError(Kind kind, const QString& path, const QString& message);
    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }        // the folder, as shown
    QString message() const { return QString::fromUtf8(what()); }   // in Spanish, naming the folder and why

private:
    Kind m_kind;
    QString m_path;
};

class WorkFolder {
public:
    enum Lookup {
        Exact,       // the name as given
        AnyCase,     // the name as given, else the first entry of the parent equal to it ignoring letter case
    };
    // Opens the folder at `path` (the parent, the data folder, is taken as it
    // is), making it owner-only when nothing bears its name. Throws
    // WorkFolderError: Link, NotFolder, OtherUser, or Failed.
    explicit WorkFolder(const QString& path, Lookup lookup = Exact);
    // The same, but nothing is made: nullopt when nothing bears the name.
    static std::optional<WorkFolder> openExisting(const QString& path, Lookup lookup = Exact);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    int fd() const { return m_fd; }
    QString path() const { return m_path; }     // as shown: the parent's path and the name found

private:
    WorkFolder(const QString& path, Lookup lookup, bool create);
    int m_fd = -1;
    QString m_path;
};

class RunFolder {
public:
    // Makes a new folder ".<prefix>-<8 letters>" inside the working folder,
    // owner-only, and opens it. Throws WorkFolderError (Failed).
    RunFolder(const WorkFolder& parent, const QString& prefix);
    // Removes the folder and everything in it (remove()).
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder for libraries that take paths: "/proc/self/fd/<n>", which
    // leads to the opened folder whatever its name leads to meanwhile.
    QString path() const { return m_path; }
    // The folder as the user knows it, for messages.
    QString shownPath() const { return m_shown; }
    // The text with path() replaced by shownPath() wherever it names the folder.
    QString shown(const QString& text) const;
    // Removes the folder and everything in it, relative to the opened
    // folders: a link in it is removed, never followed. False when something
    // stays (the next start's sweep takes it); then and after, path() is void.
    bool remove();

    // Removes from the working folder the run folders with these prefixes
    // that runs killed before their end left there: real folders of the user
    // who runs the program, named as remove() names them; a link, a file or
    // another user's folder of such a name stays, as does everything else.
    // Only a caller that knows that no run is under way may call it (the
    // holder of the data folder's lock). Returns how many went.
    static int sweep(const WorkFolder& folder, const QStringList& prefixes);

private:
    int m_parent = -1;     // a descriptor of the working folder of its own
    int m_fd = -1;
    QString m_name, m_path, m_shown;
};
