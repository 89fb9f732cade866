#pragma once

#include <QObject>
#include <QPoint>

class QMenu;

// A window's context menu. Opening it raises OnPopup first; a menu without
// items shows nothing, so its only effect is the handler it runs.
class TPopupMenu : public QObject
{
    Q_OBJECT
public:
    explicit TPopupMenu(QObject *parent = nullptr);
    ~TPopupMenu() override;

    QMenu *Items() const { return m_menu; }

    // Opens the menu at a global position.
    void Popup(const QPoint &position);

signals:
    void OnPopup();

private:
    QMenu *m_menu = nullptr;
};
