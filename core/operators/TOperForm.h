#pragma once
// Operators' rights: the catalogue of right codes, the rights string of the
// logged-in operator and the one test of a right; and the operator editor.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace db { class Table; }
class TOperFormEditor;

// "/" followed by each granted code and "/" ("/FAWY/FAPR/"); "/" alone grants
// nothing. No value at all means no operator exists, which grants every right.
using TRights = std::optional<QString>;

class TOperForm : public QDialog
{
    Q_OBJECT
public:
    // Whether the rights allow the right `code`. When they do not and quiet is
    // false, a warning naming the operation has been shown.
    static bool HasRight(const QString& code, const TRights& rights, bool quiet);

    // The rights string of an operator from his `Uprawnienia` memo: one code
    // per line; no line, or one empty line, gives "/".
    static QString RightsFromMemo(const QString& memo);
    static QString RightsFromLines(const QStringList& lines);
    // The memo's lines as the editor wrote them (CR LF, LF or CR between them).
    static QStringList MemoLines(const QString& memo);

    // The description of the first catalogue item with this code, or an empty
    // text when the catalogue has none.
    static QString RightDescription(const QString& code);

    // ---- the operator editor window (built in core/operators/TOperFormEditor.cpp) ----
    explicit TOperForm(QWidget* parent = nullptr);
    ~TOperForm() override;
    // Edits the operators over the connection of `table` (the main window's
    // operator table, refreshed after every post); returns the modal result.
    int Execute(db::Table& table);
    // Everything Execute does before the window is shown.
    void Prepare(db::Table& table);
    // The window's controls and handlers.
    TOperFormEditor& Editor() const { return *m_editor; }
    // Closing posts a pending edit first and stays open when that is refused.
    void done(int result) override;

private:
    std::unique_ptr<TOperFormEditor> m_editor;
};
