// main.cpp - program start of Tarnel (TarnelDemo): the application, the main
// window, then the data module; the message loop runs until the window
// closes.
#include "app/QtModalUi.h"
#include "app/frmMain.h"
#include "debugger/DebugModule.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName("Tarnel");
    app.setDesktopFileName("tarnel");   // ties the window to the installed menu entry and icon

    TQtModalUi modalUi;
    SetModalUi(&modalUi);
    int result = 0;
    {
        TTarnelMainForm window;
        modalUi.SetOwner(&window);
        TDataModule1 dataModule;
        window.show();
        result = app.exec();
        // The window goes first (it ends a debug run and joins its worker);
        // the sessions are released with the data module afterwards.
        window.Shutdown();
    }
    SetModalUi(nullptr);
    return result;
}
