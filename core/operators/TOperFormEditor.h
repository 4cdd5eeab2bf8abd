#pragma once
// The operator editor's window part: the grid of operators, their edits, the
// navigator, the password button and the panel of rights with one check box
// per catalogue item. Created by TOperForm; tests reach the controls here.
#include "core/operators/TOperForm.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;
class QWidget;

struct OperatorCardData;
namespace report { class ReportSystem; }
namespace db {
class GridModel;
class Table;
enum class DataSetState;
}

class TOperFormEditor : public QObject
{
    Q_OBJECT
public:
    // Window heights with the rights panel hidden and shown.
    static constexpr int HiddenHeight = 265;
    static constexpr int ShownHeight = 480;
    static constexpr int ShownMinimumHeight = 340;
    static constexpr int FixedWidth = 560;

    explicit TOperFormEditor(TOperForm& form);
    ~TOperFormEditor() override;

    // Opens the editor's own table on the connection of `mainTable`, places it
    // on the logged-in operator and builds the rights check boxes.
    void Prepare(db::Table& mainTable);
    // Posts a pending edit or insert; false when the post was refused or failed.
    bool PostPending();

    // ---- commands of the navigator and the buttons ----
    bool Insert();
    bool Edit();
    bool Delete();
    bool Post();
    bool Cancel();
    void Refresh();
    void ChangePassword();
    void ShowRights(bool shown);
    bool RightsShown() const;
    // Moves to a row of the grid (0-based), as a click in the grid does.
    bool MoveToRow(int row);
    // Prints the card of the current operator through ReportPrinter; true
    // when the run completed.
    bool PrintCard();
    // The card of the current operator: his row and the ticks of the boxes.
    OperatorCardData CardData() const;

    db::Table& Table() const { return *m_table; }
    // The check box of a right code, or null.
    QCheckBox* RightBox(const QString& code) const;

    // ---- controls (named as their objectName) ----
    QTableView* grdOperator = nullptr;
    QLineEdit* edtNazwisko = nullptr;
    QLineEdit* edtImie = nullptr;
    QLineEdit* edtInicjaly = nullptr;
    QCheckBox* chkAktywny = nullptr;
    QWidget* navOperator = nullptr;
    QToolButton* nbInsert = nullptr;
    QToolButton* nbDelete = nullptr;
    QToolButton* nbEdit = nullptr;
    QToolButton* nbPost = nullptr;
    QToolButton* nbCancel = nullptr;
    QToolButton* nbRefresh = nullptr;
    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnHaslo = nullptr;
    QPushButton* btnPomoc = nullptr;
    QPushButton* btnZamknij = nullptr;
    QPushButton* btnUprawnienia = nullptr;       // shows the rights panel
    QPushButton* btnUkryjUprawnienia = nullptr;  // hides it
    QWidget* pnlUprawnienia = nullptr;           // bevel, caption and scroll box
    QFrame* Bevel1 = nullptr;
    QLabel* lblUprawnienia = nullptr;
    QScrollArea* sbUprawnienia = nullptr;
    QList<QCheckBox*> RightBoxes;
    // The window's own report system (the operator card).
    report::ReportSystem* ReportPrinter = nullptr;

    // The warning shown when no active operator with MOOP would remain.
    static QString LastManagerText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void CreateRightBoxes();
    void HookTable();
    void LoadFields();
    void LoadRightBoxes();
    void SyncGrid();
    void UpdateNavigator();
    void FitOnScreen();

    void FieldEdited(QLineEdit* editor, const QString& field, const QString& text);
    void AktywnyClicked(bool checked);
    void RightBoxClicked(QCheckBox* box, bool checked);
    void UpdateInitials();
    bool StartEdit();
    QString MemoFromBoxes() const;
    bool BoxesHold(const QString& code) const;
    // Whether the table would keep an active operator with MOOP when the
    // current row became (active, holdsMoop); shows the warning when not.
    bool KeepsManager(bool active, bool holdsMoop) const;

    void OnScroll();
    void BeforeInsertOrEdit();
    void BeforeDelete();
    void BeforePost();
    void AfterPost();

    int LoggedUserNo() const;
    TRights LoggedRights() const;
    int CurrentUserNo() const;
    bool Guard(const std::function<void()>& action);

    TOperForm& m_form;
    std::unique_ptr<db::Table> m_table;
    db::GridModel* m_model = nullptr;
    db::Table* m_mainTable = nullptr;
    bool m_movingInGrid = false;
    bool m_syncingGrid = false;
    bool m_loading = false;
    bool m_postingOwnRow = false;
    // Hash of a password set on the row being edited, written once the row is posted.
    std::optional<QString> m_pendingHash;
};
