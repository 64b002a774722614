// settings.h — the installation settings: the secrets that every installation
// of a campaign shares. Never logged, shown or put into a message.
#pragma once
#include <QByteArray>
#include <QString>

struct InstallationSettings {
    QByteArray databasePassword;    // the local database's key (14 characters)
    QByteArray packagePassword;     // exchange packages (12)
    QByteArray catalogPassword;     // catalog archives (16)
    QByteArray siblingPassword;     // the sibling system's database (10)

    static InstallationSettings load(const QString& iniPath);   // throws std::runtime_error
    static InstallationSettings current();                       // from the data folder, cached
    static void forget();                                        // drops the cache (tests)
};

inline constexpr const char* kSettingsFile = "instalacion.ini";
