// formulario3.h — the age-group tally: the men and women of five age groups
// counted from the registrations of the earlier card layout, per
// establishment (or institution outside the ministry), district of
// residence and vaccination day, for a level of the directorate and a range
// of vaccination days; the counts replace what the table formulario3 held.
#pragma once
#include "platform/database.h"
#include "reporting/filtranivel.h"
#include "reporting/habitosreporte.h"

#include <QDate>

// The scope is the level filter's choice (FiltraNivel::eleccion()):
//   Directorate       the directorate gCodDisa
//   Red, MicroRed     the directorate and the network (and micro-network)
//   Establecimiento   that establishment
//   Hospitales        the directorate's hospitals and institutes
//   Hospital          that hospital or institute of the directorate
//   Otros             that institution outside the ministry (CUnionIns),
//                     over formularios of an institution type other than '01'
// Groups are told apart by the establishment's (or institution's) code and
// the district's codes; their names are what the table keeps. The whole
// rewrite runs in one transaction: when the tally finds nothing the table is
// left empty, and a failure leaves the table as it was. Returns the tally
// that the table now holds (CNom_EST, CNomUbi, Hombre1, Mujer1 ... Mujer5).
ResultSet LlenaFormulario3(Database& db, const FiltraNivel::Eleccion& nivel, const QDate& desde,
                           const QDate& hasta);
