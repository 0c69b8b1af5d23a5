#pragma once
// Re-imputation certificates. A re-imputation that leaves its source's service or account waits for
// its certificate; "Editer" gives every waiting one of the establishment a certificate numbered from
// the highest number + 1, dated the working date, and prints them: the numbers are kept only when
// the print completed (a preview closed unprinted keeps nothing, and the same numbers come next
// time). "Rééditer" prints chosen certificates again as they are and writes nothing.
// Two editions at once draw the same numbers: the unique key (establishment, number) makes the second
// wait on the first's rows, then refuses it; it keeps nothing and is told another user was editing.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/corrections/certificates/certificate_report.h"
#include "platform/db/dataset.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::certificates {

// A row of the "En attente" list (one waiting re-imputation) or of the "Edités" list (one certificate).
struct TLigneCertificat {
    std::int64_t id = -1;  // the re-imputation (waiting) or the certificate (edited): COLUMN1
    int numero = 0;        // the certificate's number (edited)
    int type = 1;          // 1 a mandate, 2 a revenue
    QString bordereau, piece, codeService, codeDomaine, codeActivite, numeroCompte;
    Currency somme;
};

enum class IssueEdition { Editee, NonImprimee, Aucune, Refusee, Echec };
struct TResultatEdition {
    IssueEdition issue = IssueEdition::Echec;
    QString message;
    std::vector<std::int64_t> ids;  // the certificates printed
};

class TdmCertificats {
  public:
    TdmCertificats(TdmMain& dm, const SessionContext& session);

    std::vector<TLigneCertificat> VoirListeReimputationsEnAttente();
    std::vector<TLigneCertificat> VoirListeCertificats();  // latest first
    // The same lists for the window's grid, a page at a time.
    void DefinirRequeteGrilleVisu(db::PagedQuery& q, bool certifiees);
    // The establishment's highest number + 1 (1 when none), as the open transaction sees it.
    int GetNouveauNumero();
    // Inside the open transaction: one certificate per waiting re-imputation, numbered in turn; their ids.
    std::vector<std::int64_t> GenererCertificats();
    // The print's rows, one per receiving line, for these certificates (bound values), by number.
    void DefinirRequeteEdition(db::Query& q, const std::vector<std::int64_t>& ids);

    // "Editer": `imprimer` shows the rows (preview, printer) and answers whether the print completed.
    TResultatEdition Editer(const std::function<bool(db::Dataset&)>& imprimer);
    // "Rééditer" the chosen certificates: always rolled back.
    TResultatEdition Reediter(const std::vector<std::int64_t>& ids, const std::function<bool(db::Dataset&)>& imprimer);

    // The head of the establishment and the accounting officer, for the certificate's signatures.
    TSignataires LireSignataires();

  private:
    TdmMain& dm_;
    SessionContext session_;
    int etabId_ = -1;
    int EtabId();
    std::vector<TLigneCertificat> liste(bool certifiees);
    QString requeteListe(bool certifiees);
};

namespace textes {
const QString& AucuneEnAttente();
const QString& AutreUtilisateur();
const QString& EchecBase();
const QString& Echec();
const QString& AucuneSelection();
const QString& EchecReedition();
}  // namespace textes

}  // namespace qor::pilvo::certificates
