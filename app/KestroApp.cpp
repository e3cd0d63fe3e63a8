#include "app/KestroApp.h"

CKESTROApp theApp;
