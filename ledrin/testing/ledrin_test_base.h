#pragma once
// What Ledrin's tests share below their own small bases: a workstation on the test base whose log is
// captured, and statements run through the test program's own connection (the application account),
// made once a process. A folder's test support names these in its own namespace.
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"

namespace qor::db {
class Connection;
}

namespace ledrin_test {

struct LigneLog {
    char niveau;
    QString texte, tag;
};

// A workstation: its main data module connected to the test base, each line of its log kept.
struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    std::vector<LigneLog> log;
    Poste();
    // True when a line of the log holds `extrait`.
    bool Journal(const QString& extrait) const;
};

// Opens `dm` on a base of its own, made by the call and filled with the demonstration data.
void OuvrirBaseDemo(qor::TdmMain& dm);

// The test program's own connection on the test base.
qor::db::Connection& ConnexionTests();
void Sql(const QString& texte);
// The first column of the first row: 0 when there is no row or the value is null.
long long Entier(const QString& texte);
// The first column of the first row: empty when there is no row or the value is null.
QString Texte(const QString& requete);
// The rows of a query, each as its columns joined by "|", the rows by "\n"; a null shows "-".
QString Lignes(const QString& requete);

}  // namespace ledrin_test
