#pragma once
// The checks made before the change of year on the previous base: one table of every check (its code,
// its section, whether it blocks, its queries, the title and text the controls report prints), and the
// results and lists they leave, kept by code. The checks only read the previous base and, for the
// transfer sets still lying in the previous year's transfer folders, those folders.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "platform/db/connection.h"

namespace qor::torvane::rollover {

// One cash-office authorisation (or receipt nature) of the wizard's grids.
struct THabilVavuv {
    QString Id, Etablissement, Regisseur, Compte;
    QString Etat;  // "Oui", "Non", "O" or "N"
    bool Visible = false;
};

enum class SectionControle { ComptaGenerale, ComptaBudgetaire, Regies };

// What a check leaves: whether it found something, its list (establishments, pairs or labels, in the
// order the report prints them), the establishments beside the accounts of the 157 check, and what
// was told about the transfer sets that could not be read.
struct ResultatControle {
    bool trouve = false;
    QStringList liste;
    QStringList etablissements;
    QStringList avis;
};

// What the checks read besides the previous base.
struct ContexteControles {
    db::Connection* ancienne = nullptr;
    int exerciceAnterieur = 0;
    // The previous year's transfer roots of the budget and general-accounting programs (TMP).
    QString racinePilvo, racineLedrin;
    // The local folder the sets are unzipped into, one at a time.
    QString dossierTravail;
    QChar codeMetropole;
    bool assistantInitialise = false;
    std::vector<THabilVavuv> habilA, habilB, habilC, habilD;
};

struct ControleBasculement;
using ControleSpecial = std::function<void(const ControleBasculement&, ContexteControles&, ResultatControle&)>;

// One check. `requetes` run in order on the previous base until one returns rows. With `liste`, the
// first column of each row is an entry of the list (for the cash offices, the establishment and the
// officer; for the 157 check, the account and its establishment). A check with `special` is made by
// it, which may still run the queries.
struct ControleBasculement {
    QString code;
    SectionControle section;
    bool bloquant;
    QString titre;
    QString texte;
    QStringList requetes;
    bool liste = false;
    ControleSpecial special = {};
};

// Runs a check's queries into its result (the list as the rows give it).
void ExecuterRequetes(const ControleBasculement& c, ContexteControles& x, ResultatControle& r);

// Every check, in the order the controls report prints them within its section and kind.
const std::vector<ControleBasculement>& TableControles();
const ControleBasculement& ControleParCode(const QString& code);

// The line the report prints for one entry of a check (the grids' placeholders filled; the 157
// check's account with its establishment).
QStringList LignesControle(const ControleBasculement& c, const ResultatControle& r);

// A set that a check could not read: the establishment is held back, the text tells why.
QString AvisJeuIllisible(const QString& etablissement, const QString& raison);

class ResultatsControles {
public:
    // Runs the checks of a section and kind, every one even when an earlier one found something; true
    // when one did. A database error goes to the caller, the check's results as they were left.
    bool Executer(ContexteControles& contexte, SectionControle section, bool bloquant);
    // Runs one check by code.
    bool Executer(ContexteControles& contexte, const QString& code);

    const ResultatControle& Resultat(const QString& code) const;
    bool Trouve(const QString& code) const { return Resultat(code).trouve; }
    // True when a check of that section (and kind) found something in its last run.
    bool TrouveDans(SectionControle section, bool bloquant) const;
    bool TrouveDans(SectionControle section) const {
        return TrouveDans(section, true) || TrouveDans(section, false);
    }
    // The sets told as unreadable during the last runs, in order.
    QStringList Avis() const;
    // What the blocking checks found in their last run, as the controls report words it, section by
    // section in the report's order: the user sees on the wizard's page what holds the change back.
    QStringList LignesBloquantes() const;

private:
    std::map<QString, ResultatControle> parCode_;
};

}  // namespace qor::torvane::rollover
