#pragma once
// The reception side of the transfer sets, shared by both programs: finding the one zip of a kind in
// the transfer folder and extracting exactly its files, the identity checks of a set against the
// current establishment, exercise and RECEPTIONS register, the RECEPTIONS row in the receiver's
// transaction, and the received flag, which reaches the transfer folder only once that transaction
// is committed. Ledrin's register of the sets it sends (TRANSFERTS_CG) is kept here too.
//
// A receiver runs: DezipTransfert; reads the set's own identity (its files are the kind's); then
// ControlerIdentite; then Receptionner with its own inserts, which commits and puts the flagged zip
// in place. A window owns its module.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "framework/transfers.h"

namespace qor {

class TdmMain;

// What a set says of itself, as its kind's files give it.
struct IdentiteTransfert {
    QString etablissement;  // establishment the set was made for (right-trimmed)
    int exercice = 0;       // its exercise
    int numero = 0;         // its number (0 for an unnumbered kind)
    bool dejaRecu = false;  // its received flag
};

// The refusals of the identity checks; a kind that words them otherwise gives its own.
struct TextesIdentite {
    QString autreEtablissement = QStringLiteral("Le transfert ne concerne pas cet établissement.");
    QString autreExercice = QStringLiteral("Le transfert ne concerne pas cet exercice.");
    QString dejaRecu = QStringLiteral("Transfert déjà réceptionné.");
};

// What the checks leave to the caller: receive, or first ask the user whether to receive a set whose
// predecessor was not received ("Le précédent transfert n'a pas été réceptionné.").
enum class SuiteIdentite { Recevoir, ConfirmerPrecedent };

// One reception to store.
struct ReceptionTransfert {
    QString zip;            // the received zip's full path (DezipTransfert's result)
    QString dossierTravail; // where its files were extracted
    QStringList fichiers;   // the kind's files, zipped back with the flag set
    QString fichierMarque;  // the set's main file, which carries the flag ("TRECRI.DBF")
    QString champMarque;    // its logical flag field ("DEJA")
    QString origine;        // the RECEPTIONS origin ("OB", "AO", ...)
    QString etabOrigine;    // the sending establishment (Pilvo's receptions; empty in Ledrin)
    int numero = 0;         // the set's number; -1: the new RECEPTION_ID is the number
    // The refusal when another user registers the same set meanwhile.
    QString messageConcurrent = QStringLiteral("Un autre utilisateur est en train d'effectuer la même réception");
};

// What a stored reception gives back.
struct ResultatReception {
    std::int64_t receptionId = 0;
    // False when the base is committed but the flagged zip could not take the received zip's place:
    // the set is registered (a new reception refuses it) and the zip in the folder stays unflagged.
    bool zipMarque = false;
};

class TdmReceptions {
public:
    TdmReceptions(TdmMain& dm, const SessionContext& contexte);
    virtual ~TdmReceptions();
    TdmReceptions(const TdmReceptions&) = delete;
    TdmReceptions& operator=(const TdmReceptions&) = delete;

    // ---- the set in the transfer folder ----
    // Finds the one zip of the kind, part and exercise in the folder, deletes the kind's files from
    // the work folder and extracts exactly them there; returns the zip's full path. ETransfertInvalide
    // with "Veuillez renseigner le dossier de transfert." (an empty or blank folder), "Le fichier de
    // transfert est introuvable en <folder>.", "Il existe plusieurs fichiers de
    // transfert en <folder>.", "Transfert incomplet." (a file of the kind missing) or the refusal of a
    // zip holding anything but the kind's files or an unreadable dBase file.
    QString DezipTransfert(const QString& dossierTravail, const QString& dossierTransfert, const QString& genre,
                           const QString& partie, int exercice, const QStringList& fichiers);

    // ---- RECEPTIONS of the current establishment ----
    // Greatest NUMERO of (establishment, origin[, sending establishment]); 0 when none.
    int DernierNumeroReception(const QString& origine, const QString& etabOrigine = QString());
    // RECEPTION_ID of (establishment, origin[, sending establishment], number); -1 when absent.
    std::int64_t RechercheReception(const QString& origine, int numero, const QString& etabOrigine = QString());
    // The identity checks, in order: establishment, exercise, already received (flag or register
    // row). ETransfertInvalide with the refusal; ConfirmerPrecedent when the number is past the last
    // received + 1, or, with `toutEcartDemande`, when it is anything but the last received + 1 (a
    // lower number never received too). An unnumbered set (number 0) is checked for establishment,
    // exercise and flag only.
    SuiteIdentite ControlerIdentite(const IdentiteTransfert& identite, const QString& origine,
                                    const QString& etabOrigine = QString(), const TextesIdentite& textes = {},
                                    bool toutEcartDemande = false);
    // Inserts the RECEPTIONS row inside the caller's open transaction: NUMERO = number (the new id
    // when -1), working date, CONFIRME "N". Another user's registration of the same set (the unique
    // key, or its lock held past the wait) raises EDBMAJDeadLock with `messageConcurrent`.
    std::int64_t InsereReception(const QString& origine, const QString& etabOrigine, int numero,
                                 const QString& messageConcurrent =
                                     QStringLiteral("Un autre utilisateur est en train d'effectuer la même réception"));

    // Stores one reception in one transaction: the RECEPTIONS row, then `enregistrer` (the kind's
    // own inserts, given the new RECEPTION_ID), then the flag in the work copy of the main file and
    // the flagged copy beside the zip; commits; and only then puts the flagged copy in place of the
    // zip. Any failure before the commit rolls everything back, removes the copy and leaves the zip
    // as received; the error goes on to the caller (ETransfertInvalide "Marquage du transfert
    // impossible." when the flag or the copy could not be written).
    ResultatReception Receptionner(const ReceptionTransfert& reception,
                                   const std::function<void(std::int64_t receptionId)>& enregistrer);

    // ---- TRANSFERTS_CG: the sets Ledrin sends ----
    // Greatest NUMERO of (current establishment, origin); 0 when none.
    int DernierNumeroTransfert(const QString& origine);
    // Inside the caller's transaction: a TRANSFERTS_CG row numbered the greatest + 1 (returned in
    // `numero`), dated `date`. Another user taking the number raises EDBMAJDeadLock "Un autre
    // utilisateur est en train d'effectuer un transfert".
    std::int64_t InsereTransfert(const QString& origine, int& numero, const QDate& date);

    const SessionContext& Contexte() const { return contexte_; }
    TdmMain& Main() const { return dm_; }

private:
    TdmMain& dm_;
    SessionContext contexte_;

    void journal(char niveau, const QString& texte, const QString& detail) const;
};

}  // namespace qor
