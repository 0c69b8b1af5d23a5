#pragma once
// What a data module knows of the session it works for, handed to it when it is built: the current
// establishment and its accounting settings, the user, and the settings of the financial year. A
// plain value, so a data module never reads program-wide variables and two workstations (two
// sessions) can run side by side in one test. The shell builds it from the session after login and
// after every change of establishment.
#include <QChar>
#include <QDate>
#include <QString>

namespace qor {

class TUser;
class TGlobalEuro;

struct SessionContext {
    // The current establishment (empty before the first choice).
    QString etablissementId;
    QString agence;          // its accounting agency
    int typeStructure = 0;   // 1 main budget, 2 main budget with annexes, 3 annex with separate accounts
    // The user who logged in (null in tests that need no rights).
    const TUser* user = nullptr;
    QString login;
    // The financial year.
    int anneeExercice = 0;
    int nbDecimales = 2;
    QDate dateTravail;
    bool exerciceCourant = true;
    // The reference nomenclature is imposed (accounts come from the reference chart).
    bool nomenclatureReference = false;
    // 'T' overseas territories, 'E' abroad, a blank in metropolitan France.
    QChar codeMetropole = QLatin1Char(' ');
    // Currency settings of the year (null until loaded).
    const TGlobalEuro* euro = nullptr;

    bool EstAgence() const { return !etablissementId.isEmpty() && etablissementId == agence; }
    bool EstSACD() const { return typeStructure == 3; }

    // A context that names only an establishment (tests, tools).
    static SessionContext ForEstablishment(const QString& id, const QString& agency, int structure) {
        SessionContext s;
        s.etablissementId = id;
        s.agence = agency;
        s.typeStructure = structure;
        return s;
    }
};

// The program's state as the start-up published it (the establishment chosen at login, the year's
// settings). Windows take their context from the shell's session (ContexteSession, framework/ui);
// this is what a window shown without the shell, and the headless menu state queries, read.
SessionContext CurrentSessionContext();

}  // namespace qor
