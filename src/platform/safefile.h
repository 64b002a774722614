// safefile.h — every file that the user asks for (a PDF, a listing, a
// workbook, a table export, a package, a backup) is written whole or not at
// all, and never over one of the program's own files.
//
//     SafeFile f(target, SafeFile::Check::Pdf);   // refuses a bad target
//     run.writePdf(f.temporaryPath());            // any producer, by path
//     f.commit();                                 // synced, checked, renamed
//
// or, in one call, SafeFile::write(target, producer, check).
//
// The target must be a regular file or absent, a link to one included (the
// link is replaced, never written through). The program's own files (the
// databases of the data folder and their journals, the installation
// settings, the screens' config.ini, the maintenance working copies) are
// refused, by their name inside the data folder or through a link that leads
// to one. The content goes to a temporary name beside the target (created
// owner-only, never through a link), is flushed and synced, checked where its
// kind has a check, and only then renamed over the target: an older file is
// never removed before the new one is complete. Every failure is a FileError
// that names the file and the reason; the temporary file is then gone.
//
// The temporary names are short and of one length (".kelto-<pid>-<six
// letters>"), so that every name the folder allows can be written. They
// carry the writer's process id, so that the leftovers of a run that was
// killed are known as the program's own and removed at the next start
// (removeLeftovers), while another running copy's are kept.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason);
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    // "No se puede guardar el archivo <path>: <reason>" (also what()).
    QString message() const;
private:
    QString m_path, m_reason;
};

class SafeFile {
public:
    enum class Check {
        None,
        Pdf,     // ends with %%EOF
        Xlsx,    // opens as a zip archive holding its workbook part
        Dbf,     // its size is what its header's record count and length say
    };

    // Checks the target and creates the temporary file (empty, owner-only).
    // Throws FileError.
    explicit SafeFile(const QString& target, Check check = Check::None);
    ~SafeFile();     // an uncommitted temporary file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    QString target() const { return m_target; }
    // Where the producer writes; a regular file that the producer may truncate
    // or replace by a rename of its own.
    QString temporaryPath() const { return m_temp; }
    // Syncs, checks and renames the temporary file over the target, owner-only
    // unless told otherwise, and syncs the folder. Throws FileError; the target
    // is then as it was.
    void commit(bool ownerOnly = true);
    // Copies an existing file's bytes into the temporary file, which stays
    // owner-only from its first byte. Throws FileError.
    void fillFrom(const QString& source);
    // Gives the write up: the temporary file is removed and a FileError
    // thrown, with the disk's reason when it refuses more, else `reason`.
    [[noreturn]] void abandon(const QString& reason);

    // The whole write: produce(temporaryPath) then commit. When the producer
    // throws and the disk is at fault (full, over quota, too large a file) a
    // FileError saying so is thrown in its place; any other exception of the
    // producer (a failed query) passes unchanged. Nothing is left behind.
    static void write(const QString& target, const std::function<void(const QString& temporary)>& produce,
                      Check check = Check::None, bool ownerOnly = true);
    // Copies an existing file to the target through the same steps.
    static void copy(const QString& source, const QString& target, Check check = Check::None);

    // Throws FileError when the target may not be written (see above).
    static void checkTarget(const QString& target);
    // True when the path (or the file a link leads to) is one of the
    // program's own files in the data folder.
    static bool isOwnFile(const QString& path);
    // The names of the program's own files in its data folder, and the
    // endings of the engine's journals and the working copies.
    static const QStringList& ownFileNames();
    static const QStringList& ownFileEndings();

    // A QTemporaryDir template for a private working folder of the program
    // in folder: "<folder>/.<prefix>-<pid>-XXXXXX".
    static QString scratchTemplate(const QString& folder, const QString& prefix);
    // The prefixes of working folders that removeLeftovers knows.
    static const QStringList& scratchPrefixes();
    // The folder is removed when the program ends (a workbook handed to the
    // desktop stays readable until then).
    static void removeAtExit(const QString& folder);
    static bool removedAtExit(const QString& folder);
    // A process of the desktop (a spreadsheet program's opener) may be
    // showing a file of the folder: a mark in it names that process, and
    // neither the end of the program nor a later start's sweep removes a
    // folder whose mark names a process still running. releaseFolder takes
    // the mark away once that process has ended.
    static void holdFolder(const QString& folder, qint64 pid);
    static void releaseFolder(const QString& folder, qint64 pid);
    // True while a mark in the folder names a process still running.
    static bool folderHeld(const QString& folder);
    // Start-up: removes the temporary files and working folders that earlier
    // runs of the program left in the data folder, in the folders where files
    // were written for the user and in the system's temporary folder (those
    // of a copy of the program still running are kept). Returns how many.
    // (Archives are made in a run's own folder, RunFolder in
    // platform/workfolder.h, where libzip's temporary files go with it.)
    static int removeLeftovers();

    // A Spanish text for an error of the system (errno).
    static QString errorText(int error);

private:
    QString m_target, m_temp;
    Check m_check;
    bool m_done = false;
};
