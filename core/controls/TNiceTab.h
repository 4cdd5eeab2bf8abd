#pragma once
// A row of flat tabs along the bottom edge; the document editor switches its pages with it.
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>

class TNiceTab : public QWidget
{
    Q_OBJECT
public:
    explicit TNiceTab(QWidget* parent = nullptr);

    QStringList Tabs() const { return m_tabs; }
    void SetTabs(const QStringList& tabs);
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int index);
    bool TabActiveBold() const { return m_tabActiveBold; }
    void SetTabActiveBold(bool bold);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool tabStop);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    // The rectangle the tab had when last painted (what a click is tested against).
    QRect TabRect(int index) const;

    // Asked before a click moves to another tab; clearing allowChange keeps the current one.
    std::function<void(int newIndex, bool& allowChange)> OnTabChange;

    QSize sizeHint() const override { return {240, 30}; }
    // A layout never squeezes the tabs out of sight.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tabIndexChanged(int index);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TabGeometry
    {
        QFont font;
        QString text;
        int textHeight = 0;
        int width = 0;
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    TabGeometry Geometry(int index, int x) const;
    int DrawTab(class QPainter& p, int index, bool active, int x, bool afterActive);
    void updateTabRects();

    QStringList m_tabs;
    QList<QRect> m_rects;
    int m_tabIndex = 0;
    bool m_tabActiveBold = false;
    bool m_showAccelChar = true;
    QColor m_color;
};
