#pragma once
// The catalogue of right codes. Each item of the list box is the four-letter
// code followed at once by its description; an item's position is its order
// everywhere (the editor's check boxes, the stored rights, the operator card).
// The window is created at start-up and never shown.
#include <QDialog>
#include <QStringList>

class QListWidget;

class TUprawnieniaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TUprawnieniaForm(QWidget* parent = nullptr);
    ~TUprawnieniaForm() override;

    QListWidget* Uprawnienia = nullptr;

    // The fixed catalogue, in order ("FAWYWystawianie faktur", ...).
    static QStringList DefaultItems();
    // The items of the global UprawnieniaForm's list box, or the fixed
    // catalogue while that window does not exist.
    static QStringList Items();
    static QString Code(const QString& item) { return item.left(4); }
    static QString Description(const QString& item) { return item.mid(4); }
};

extern TUprawnieniaForm* UprawnieniaForm;
