#pragma once
// What the supply-order benches share: the establishment whose orders they write, with the budget
// lines, the suppliers and the series an order names.
#include "platform/db/connection.h"

namespace qor::bench {

// The establishment 0750001A (with a forecast of its purchases) ordering on ten budget lines (service
// Sn, domain PEDA, activity 0LAB, a million budgeted on each) from 200 suppliers, in 25 series that
// commit their orders.
inline void EtablissementDesCommandes(db::Connection& admin) {
    admin.Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE, "
                  "EPCP) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1, 'O')");
    admin.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                  "ORDRE) SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10");
    admin.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM seq_1_to_10");
    admin.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'PEDA', 'P')");
    admin.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0LAB', 'L')");
    admin.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) "
                  "SELECT seq, seq, 1, 1, 1000000 FROM seq_1_to_10");
    admin.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) SELECT seq, LPAD(seq, 6, '0'), "
                  "CONCAT('FOURNISSEUR ', LPAD(seq, 3, '0')) FROM seq_1_to_200");
    admin.Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT, CODE, LIBELLE) SELECT seq, '0750001A', 'O', "
                  "CONCAT('S', seq), CONCAT('Série ', seq) FROM seq_1_to_25");
}

}  // namespace qor::bench
