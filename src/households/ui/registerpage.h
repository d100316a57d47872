#pragma once

#include <QString>

class QWidget;

// One page of the register window. The window keeps a list of them and tells the shown page
// which household and year to show; a page keeps nothing of a household once closed.
class RegisterPage
{
public:
    virtual ~RegisterPage() = default;

    // The page's widget, owned by the register window once added.
    virtual QWidget *widget() = 0;
    // Shows the household (idid, or -1 when the list is empty) for the year ("2010" to "2014").
    virtual void loadHousehold(qint64 idid, const QString &year) = 0;
    // Stores what the clerk typed and is not stored yet. False when it could not be stored: the
    // page has told the clerk and keeps its values.
    virtual bool savePending() { return true; }
    // The page is left: drop what it holds of the household.
    virtual void closePage() {}
    // Read-only clerks see the page without its editing controls.
    virtual void applyRights(bool readOnly) { (void)readOnly; }
};
