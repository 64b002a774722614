// globales.h — the program-wide values: the one connection, the logged-in
// user, the data-entry point, the directorate's names, the search block and
// the results of shared procedures. Screens hand context to each other only
// through these and through the database.
#pragma once
#include "platform/database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// File names inside the data folder (Linux names are case-sensitive).
inline constexpr const char* kArchivoBaseDatos = "RUZOZUV.db";

// The connection.
inline Database gConexion;

// The logged-in user (written by the login only).
inline QVariant gUsuario;
inline QVariant gDniUsuario;
inline QVariant gNomUsuario;
inline QString gClave;              // first-run paths only; the typed password, never stored in the clear
inline QVariant gApePaterno;
inline QVariant gApeMaterno;
inline QVariant gNombres;
inline QString gPrimeraVez = "0";

// The data-entry point.
inline QVariant gTipo;
inline QVariant gCodDisa;
inline QVariant gAcroDisa;
inline QVariant gCodRed;
inline QVariant gCodMRed;
inline qint64 gCodEst = 0;          // one integer throughout; 0 when the level has none
inline QVariant gPuntoDigitacion;
inline QVariant gTipoCopia;

// The installation's directorate (written by the main window's load).
inline QString gNomDisa;
inline QVariant gDesDpto, gDesProv, gDesDist;
inline QVariant gCodDpto, gCodProv;
inline QString gCodDist;

// The search block (filled by a screen right before it opens a search dialog).
inline QString gTituloBusca;
inline QString gMensaje;
inline QVariant gCampo1, gCampo2, gCampo3, gCampo4, gCampo5, gCampo6, gCampo7, gCampo8;
inline QVariant gNroCampos;
inline QString gTablas;
inline QVariant gCampoBusca;
inline QVariantList gAnchos;
inline QVariantList gTitulos;
inline QVariantList gResultado;

// Results of shared procedures.
inline int gDsnCreado = 0;
inline int gConectado = 0;
inline bool gDosisErrada = false;
inline QVariant gCodEstElegido;
inline QString gRespuesta;
inline QString gUsuarioWindows;
inline QString gNombrePC;

// Forgets every program-wide value of the user and the point (tests, and a
// fresh start after a restore).
void LimpiaGlobales();
