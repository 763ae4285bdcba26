// The buttons under the status line when a game is over or cannot start:
// play again, take the game over from another page, and the like. Each
// offer replaces the last one.
'use strict';

window.mossglenChoices = (function () {
  const box = document.getElementById('choices');

  function clear() {
    box.replaceChildren();
  }

  // buttons: [{ id, label, action }]; the first one gets the focus.
  function offer(buttons) {
    clear();
    for (const { id, label, action } of buttons) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = id;
      button.textContent = label;
      button.addEventListener('click', () => {
        clear();
        action();
      });
      box.appendChild(button);
    }
    if (box.firstChild) box.firstChild.focus();
  }

  return { offer, clear };
})();
