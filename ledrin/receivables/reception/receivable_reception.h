#pragma once
// The reception of automatic receivables: pupil fees from a pair of dBase files (FMEDK.DBF, FME.DBF)
// read in place whatever their code page or name case, and the revenue orders, reversal orders,
// external revenues and invoices for services already validated as budget operations. Three steps on
// one in-memory list: reading (numbers, accounts, pending state), checking against the receivables
// already stored (and the overpayments that follow), recording in one transaction, all or nothing.
// No widgets: the wizard shows the refusals and asks the questions through the hooks below.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <vector>

#include "framework/business_objects_receivables.h"
#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "platform/db/json_rows.h"
#include "platform/text/currency.h"

namespace qor::ledrin::receivables_reception {

// The reception kinds of the wizard's radio group (there is no kind 5).
enum Genre { Eleves = 1, Recettes = 2, Reversements = 3, RecettesExternes = 4, Memoires = 6 };
QString LibelleGenre(int genre);  // "élèves", "recettes"...

// One CREANCES row to insert.
struct TCreance {
    bool EnAttente = false;
    Currency MontantRealise;
    QString NumeroEleve, EtablissementID, EtabEleve, AnneeScolaire, Origine, Numero, CompteReceptionne, Nature,
        Facture;
    int TrimestreID = 0, Exercice = 0, Ordre = 0, Bordereau = 0;
    QDate DateCreance, DateValidation;
    std::int64_t OperationBudgetaireID = 0, CreanceID = 0;
};

// One entry of the reception list (the list owns it; it never moves).
struct TCreanceAReceptionner {
    TCreance Creance;
    TVersionCreance Version;
    bool AReceptionner = false, EnAttenteExistante = false, Existe = false, AnnuleeExistante = false,
         AutreElementFinancier = false;
    Currency MontantExistant, TropPercu, RealiseExistant;
    std::int64_t CreanceExistante = 0, VersionExistante = 0;
    QString TypeCreance;  // pupils: "C" or "R"; invoices for services: "M" or "R"
    QString NumeroMemoire;
    // External revenues: the invoice, its credit-note number (0 for the invoice itself).
    QString Facture;
    std::int64_t Avoir = 0;
};

// What the pupil reading answers.
struct LectureEleves {
    bool ok = false;
    QString etablissement;  // the set's establishment (first row's FMEETA)
    QString numero;         // FMENOTR
    int index = -1;         // its line among the establishments offered
};

class TdmAssistRecepCreance : public TdmReceptions {
  public:
    TdmAssistRecepCreance(TdmMain& dm, const SessionContext& ctx);

    // The warnings and questions of the readers; by default warnings are dropped and questions
    // answered Yes (the wizard sets its own).
    std::function<void(const QString&)> Avertir = [](const QString&) {};
    std::function<bool(const QString&)> Confirmer = [](const QString&) { return true; };

    // The folder must exist (message 206) and hold both files (message 235); the text, empty when
    // they are there.
    QString ControlerDossier(const QString& dossier) const;

    // ---- readers (the list is cleared first) ----
    // `etablissements`: the lines of the establishment combo (each beginning with an id).
    LectureEleves lectureCreancesEleves(const QString& dossier, const QStringList& etablissements);
    // "RC" or "RV"; only the orders of `etablissements` (the user's).
    bool lectureCreancesRecRev(const QString& type, const QStringList& etablissements);
    bool lectureCreancesRecettesExternesLEDRIN(const QString& etablissement, const QString& lettre);
    bool lectureCreancesMemoiresLEDRIN(const QString& etablissement, const QString& lettre);

    // The set goes to the catering annex of the establishment it names.
    bool VersAnnexeSRH() const { return annexe_; }
    const QString& EtablissementCible() const { return cible_; }

    // A reception of a kind waits while receivables of its origin are pending in the establishment.
    bool ExisteCreancesEnAttente(const QString& etablissement, const QString& origine);
    bool ExisteAutresElementsFinanciers(int genre) const;
    bool ContientCreanceEnAttente() const;
    // What the end of a pupils' reception tells when their establishment is paid online (they are
    // to be sent to the service); empty otherwise.
    QString MessageTelepaiement(int genre) const;

    // ---- checking ----
    bool VerifierCreancesExistantes(int genre);
    bool CalculerTropPercus(int genre);

    // ---- recording ----
    // Inside the caller's transaction.
    void ReceptionnerCreances(int genre, const QString& numeroLot);
    // In one transaction of its own: everything or nothing. EDBMAJDeadLock when another user received
    // the same set or the same operations meanwhile, or changed one of the stored receivables the
    // checks read (rolled back): the checks and the overpayments they printed hold for what is written.
    void Enregistrer(int genre, const QString& numeroLot);
    // The stored receivables of the list read again with a locking read: EDBMAJDeadLock when one is
    // no longer as VerifierCreancesExistantes read it (another version, another collected amount,
    // created or removed meanwhile).
    void ControlerCreancesInchangees();

    // ---- helpers ----
    static QString ConstruireNumero(const QString& annee, const QString& lettre, const QString& partie4,
                                    const QString& milieu, const QString& dernier);
    // The next travel letter of a prefix, counting the letters already stored and those given in
    // this reading; EQorError when the 23 letters are taken.
    QString LettreVoyageSuivante(const QString& prefixe);
    int NumeroSuivantRecetteExterne();
    // The account id of that number in the establishment when receivables may be put on it; 0 else.
    std::int64_t CompteAutorise(const QString& numero, const QString& etablissement);
    bool CompteFraisScolaires(const QString& numero, const QString& etablissement);
    QString EtablissementSRH(const QString& etablissement);
    // The receipt letter of an establishment of the user's list, a blank when it is not there.
    QString LettreEncaissementsEtab(const QString& etablissement) const;
    void SetEtablissementsUtilisateur(std::map<QString, QString> lettres) { lettres_ = std::move(lettres); }

    std::deque<TCreanceAReceptionner>& Liste() { return liste_; }
    const std::deque<TCreanceAReceptionner>& Liste() const { return liste_; }

  private:
    std::deque<TCreanceAReceptionner> liste_;
    std::map<QString, QString> lettres_;  // the user's establishments and their receipt letters
    std::map<QString, QString> lettresLecture_;  // travel letters given in this reading, by prefix
    QString cible_;
    bool annexe_ = false;
    int compteurRecExt_ = -1;

    void chargerEleves(const QString& fme, bool voyage);
    void chargerOrdres(const QString& type, db::Dataset& q);
    std::vector<std::int64_t> ids_;  // identifiers drawn ahead, in one statement per block
    std::int64_t nouvelId();
    // The receivables and versions made, waiting to go to the server as two sets.
    db::JsonRows creancesEnAttente_, versionsEnAttente_;
    void ecrireEnAttente();
    std::int64_t insereCreance(TCreance& c);
    std::int64_t inserVersionCreance(TVersionCreance& v);
    std::int64_t NouvelleVersionCreance(std::int64_t versionId, Currency montant, std::int64_t receptionId,
                                        std::int64_t recetteExtId, int constatation, QDate datePaiement);
    void majVersionCreance(std::int64_t versionId, const QString& archive, std::int64_t recetteExtId, Currency montant,
                           bool montantDonne);
    void majCreance(std::int64_t creanceId, Currency montant);
    void insereTropPercu(const QString& etablissement, const QString& tireur, Currency montant, std::int64_t avoir,
                         const QString& facture);
    void transfertOperation(const TCreanceAReceptionner& e);
    std::int64_t insereReception(const QString& etablissement, const QString& origine, int numero);
    void inserer(TCreanceAReceptionner& e, std::int64_t receptionId);
    void archiver(std::int64_t versionId) { majVersionCreance(versionId, QStringLiteral("O"), 0, Currency(), false); }

    void receptionnerEleves(const QString& numeroLot);
    void receptionnerOrdres();
    void receptionnerRecettesExternes();
    void receptionnerMemoires();
};

}  // namespace qor::ledrin::receivables_reception
