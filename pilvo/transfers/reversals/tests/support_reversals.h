#pragma once
// What the reversal reception's tests share: a workstation on the test base, the establishment
// 0750047X of exercise 2019 with a small budget structure (services A1 for expenses, ALO and OPC
// without services yet, the domain "OP-N-1" and activities "0CAP-" and "0PAR-"), a few chart
// accounts, and a reversal set written as general accounting writes it (TRPREV.DBF with its 27
// fields, TREXTOUR.DBF) and zipped under the kind's name.
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace reversals_test {

struct LigneLog {
    char niveau;
    QString texte, tag;
};

struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    std::vector<LigneLog> log;
    Poste();
};

void Sql(const QString& texte);
long long Entier(const QString& texte);
QString Texte(const QString& requete);

// 0750047X, exercise 2019 (the set's exercise + 1).
qor::SessionContext Etablissement();
// The structure above, no reversal reception, document or supplier of the tests left.
void PreparerBase();
// User 947 of profile 947 in 0750047X without restriction.
void PreparerUtilisateur();

using Enregistrement = std::map<QString, QVariant>;
// A TRPREV record: establishment 0750047X, service A1, amount 100, then `autres`.
Enregistrement Prev(const char* ecrcod, const char* ncmpte, std::map<QString, QVariant> autres = {});

struct Jeu {
    QString etsnum = QStringLiteral("0750047X");
    int exercice = 2018;
    int numero = 1;
    std::vector<Enregistrement> prev;
};

// The set zipped as "EXTOURNE_0750047X_18_<n>.zip" in its own folder.
struct Depot {
    QTemporaryDir source, transfert, travail;
    QString zip;
};
std::unique_ptr<Depot> Deposer(Poste& poste, const Jeu& jeu);
// The DEJA flags of the zip's TRPREV, in order ("1" true, "0" false).
QString Flags(const QString& zip);

}  // namespace reversals_test
