#pragma once
// The small modal window "Transfert" from which both programs send a set: a folder edit with a browse
// button and OK / Annuler / Aide. The template runs the whole sending (folder checks, previous-set
// check, the heir's writer, the zip) and leaves four things to each heir: the kind and its files,
// the writing of those files into the work folder, the test that the previous set was received, and
// the success message. The window owns its TdmTransferts.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/session_context.h"
#include "framework/transfers.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace qor {

class TBoutonAide;
class TBoutonAnnuler;
class TBoutonOK;
class TdmMain;

class TfrmModeleTransfertCB_CG : public QDialog {
    Q_OBJECT
public:
    // `transfertARefaire`: -1 for a new set, else the id of the set to write again (reprise).
    TfrmModeleTransfertCB_CG(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                             QWidget* parent = nullptr);
    ~TfrmModeleTransfertCB_CG() override;

    // Creates the window of class W (built from (dm, contexte, transfertARefaire, parent, extra...)),
    // lets it set its kind, shows it modally and frees it; returns the modal result.
    template <class W, class... Extra>
    static int ShowCreateModal(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                               QWidget* parent = nullptr, Extra&&... extra) {
        auto window = std::make_unique<W>(dm, contexte, transfertARefaire, parent, std::forward<Extra>(extra)...);
        window->Initialiser();
        return window->Executer();
    }

    // Calls InitialiserTransfert (ShowCreateModal does; a test that builds a window itself too).
    void Initialiser();
    // Shows the window modally (through the suite's dialog runner) and returns its result.
    int Executer();
    // The OK button: the whole sending. The window closes with OK once the zip is made, as cancelled
    // after a zipping failure, and stays open otherwise.
    void btOKClick();
    void btParcourirClick();

    QLineEdit* edRepertoire() const { return edRepertoire_; }
    QPushButton* btParcourir() const { return btParcourir_; }
    TBoutonOK* btOK() const { return btOK_; }
    TBoutonAnnuler* btAnnuler() const { return btAnnuler_; }
    TBoutonAide* BoutonAide1() const { return BoutonAide1_; }

    const QString& Genre() const { return genre_; }
    const QString& PartieEtablissement() const { return partie_; }
    const QStringList& Fichiers() const { return fichiers_; }
    std::int64_t TransfertARefaire() const { return transfertARefaire_; }
    // The normalised destination folder of the running sending (ends with "/").
    const QString& Destination() const { return destination_; }
    // The work folder where the heir writes its files.
    const QString& RepTravail() const { return repTravail_; }

protected:
    // Writes the kind's files into RepTravail(); returns the set's number, 0 for an unnumbered set, -1
    // on failure (after telling the user, it clears the generic failure message).
    virtual int EffectuerTransfert() = 0;
    // Sets the kind, the establishment part and the files (DefinirGenre).
    virtual void InitialiserTransfert() = 0;
    // The previous-set check on the destination: the module's scan with DejaReceptionne as the test,
    // when the heir has one.
    virtual bool ControlerTransfertsPrecedents();
    // The kind's test of a previous set unzipped into RepTravail() (default: received).
    virtual bool DejaReceptionne(const QString& zip);
    // True in the heirs that put a test of their own in DejaReceptionne: without one, the previous sets
    // are not even opened, and a sending goes on whatever the folder holds.
    virtual bool AUnTestDeReception() const { return false; }
    // "Transfert effectué avec succès." and the log line of the sending.
    virtual void MessageFinOK(int numero);
    // Puts the default folder of the kind in the edit (empty when the establishment does not keep the
    // other program's accounting in this installation).
    virtual void ProposerDossier();

    void DefinirGenre(const QString& genre, const QString& partie, const QStringList& fichiers);
    // The questions on a previous set that was not received: "Le précédent transfert (transfert n°
    // <number>, établissement <code>, exercice <year>) n'a pas été réceptionné." (Annuler / Ignorer),
    // then on Ignorer "Confirmez-vous la suppression du transfert n° <number>, établissement <code> ?"
    // (Oui / Non). True when the user lets the sending go on (the unreceived zip then goes with the
    // new set's zipping).
    bool ConfirmerPrecedentNonRecu(int numero, const QString& etablissement, int exercice);
    // The first question alone, for the kinds whose sending goes on at Ignorer: true on Ignorer.
    bool IgnorerPrecedentNonRecu(int numero, const QString& etablissement, int exercice);
    // The help page the Aide button opens.
    void SetContexteAide(int contexte) { contexteAide_ = contexte; }
    // Cleared by an heir that already told the user why its writer failed.
    void SetAfficherMessageEchec(bool afficher) { afficherMessageEchec_ = afficher; }
    bool AfficherMessageEchec() const { return afficherMessageEchec_; }

    TdmTransferts& Transferts() { return *transferts_; }
    TdmMain& Main() { return dm_; }
    const SessionContext& Contexte() const { return contexte_; }

    void showEvent(QShowEvent* event) override;

private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::int64_t transfertARefaire_;
    std::unique_ptr<TdmTransferts> transferts_;
    QString genre_;
    QString partie_;
    QStringList fichiers_;
    QString destination_;
    QString repTravail_;
    bool afficherMessageEchec_ = true;
    bool dossierPropose_ = false;
    int contexteAide_ = 0;

    QGroupBox* gbDossier_ = nullptr;
    QLineEdit* edRepertoire_ = nullptr;
    QPushButton* btParcourir_ = nullptr;
    TBoutonOK* btOK_ = nullptr;
    TBoutonAnnuler* btAnnuler_ = nullptr;
    TBoutonAide* BoutonAide1_ = nullptr;

    bool ControlerDossier();
    bool ExisteDossier(const QString& dossier);
    bool TestEcriture(const QString& dossier);
    void activerBoutons(bool actifs);
};

}  // namespace qor
