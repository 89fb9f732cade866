#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs `action` once, in the event-loop pass after the first paint of `fenetre`, or at once
// when an input event comes first, before any widget receives it: no click or key can reach a
// handler before the action has run.
class ApresPremierePeinture : public QObject
{
public:
    // Belongs to `fenetre`; deletes itself once the action has run.
    ApresPremierePeinture(QWidget *fenetre, std::function<void()> action);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void executer();

    std::function<void()> m_action;
    bool m_prevu = false;
    bool m_fait = false;
};

