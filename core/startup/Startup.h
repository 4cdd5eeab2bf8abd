#pragma once
// The program's start-up: settings, splash, the data folder, and the
// long-lived forms in the one order that works (the main window opens the
// data folder that the later forms' tables use).
#include "core/backup/RestoreRecovery.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QApplication;
class QObject;
class TMainForm;

class TStartup
{
public:
    enum class Mode { Normal, Distributors };

    TStartup();
    ~TStartup();   // frees the forms, the last created first
    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;

    // "distributors" as the first parameter (exactly so) starts the distributor window alone.
    static Mode ModeFromArguments(const QStringList& arguments);

    // The long-lived forms in their order of creation.
    static QStringList FormOrder();

    // How a form of FormOrder() is made; a form without one is not created.
    using Factory = std::function<QObject*()>;
    // OnFirstUse: the form is made by EnsureForm, not by Start; for a costly
    // hidden window the program may not need at all in a session.
    enum class Creation { AtStart, OnFirstUse };
    void setFactory(const QString& formName, Factory factory, Creation when = Creation::AtStart);
    bool hasFactory(const QString& formName) const { return m_factories.contains(formName); }
    // Runs on the form when it has been made, at start-up (after the main
    // window's hooks) or on first use.
    void addFormHook(const QString& formName, std::function<void(QObject&)> hook);
    // The form of that name, made now when it waits for its first use; null
    // when it has no factory or the start-up has not made the main window.
    QObject* EnsureForm(const QString& formName);
    // EnsureForm on the running program's start-up (the last one constructed), if any.
    static QObject* EnsureCurrentForm(const QString& formName);
    // Runs once every form exists: menu actions and the main window's other hooks.
    void addMainFormHook(std::function<void(TMainForm&)> hook);
    // Told how long each step of Start took (opening the data file, each form,
    // the hooks), for measuring the start-up.
    std::function<void(const QString& step, qint64 nanoseconds)> onStepDone;

    // Everything short of the event loop. False when the program must end at
    // once (the data folder could not be opened; the reason has been shown).
    bool Start(const QStringList& arguments);
    // Start, show the main form and run until it closes.
    int Run(QApplication& app);
    // The program ends when the main form has closed (the other windows have
    // agreed and closed before it) or gives up at start.
    static void EndWithMainForm(TMainForm& form);

    Mode mode() const { return m_mode; }
    // The forms created, in order of creation.
    QList<QObject*> Forms() const;

    // The windows of this library the main window opens: the login, the
    // operators and the program settings (installed by every start-up).
    static void InstallCoreWindows(TMainForm& form);

    // The error text shown when the data folder cannot be opened.
    static QString DataFolderErrorText(const QString& folder, const QString& reason);

    // What the start does before anything reads the data: a restore stopped
    // while it replaced files is finished or undone, with a progress window
    // while it works, then what stopped runs left behind is removed. `told`
    // gets what the user is to be told; once it has been shown,
    // backup::RecoveryMessageShown. Throws backup::RecoveryError when the
    // recovery cannot be done now (backup::RestoreRunningError while a
    // restore runs on the folder).
    static backup::Recovery RecoverDataFolders(const QString& dataFolder, const QString& progFolder, QString* told);

private:
    void FreeForms();

    QObject* MakeForm(const QString& formName);

    QHash<QString, Factory> m_factories;
    QHash<QString, Creation> m_creation;
    QHash<QString, QList<std::function<void(QObject&)>>> m_formHooks;
    QHash<QString, QPointer<QObject>> m_made;
    bool m_started = false;
    QList<std::function<void(TMainForm&)>> m_hooks;
    QList<QPointer<QObject>> m_forms;
    Mode m_mode = Mode::Normal;
    bool m_ownsSetup = false;
};
