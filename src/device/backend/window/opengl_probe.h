#pragma once

// Whether the display's only OpenGL is a software one (its renderer names
// llvmpipe or softpipe, as under Xvfb or in a plain virtual machine). A
// short-lived child process asks, so that the game itself never loads the
// OpenGL libraries, nor starts their pool of rendering threads, only to learn
// that it should draw without them. Call it while SDL's video is stopped. False
// when the child cannot tell: the accelerated renderer is then tried as
// before.
bool onlySoftwareOpenGl();
